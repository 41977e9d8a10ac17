// Answers dialogs in tests through the headless backend's modal steps: keys typed into the
// focused view, or a button chosen, once the dialog's loop runs. A loop that finds no step
// left ends as cancelled, so a test that answers too few dialogs fails instead of hanging.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

namespace dlganswer {

// While it lives, posted messages drain on the headless run loop (the host's application
// delegate is in place, the tick runs, this thread is the UI thread), so dialogs get their keys.
class Live {
public:
    Live();
    ~Live();
    Live(const Live&) = delete;
    Live& operator=(const Live&) = delete;

private:
    struct State;
    State* state_;
};

// One step per key ("Return", "Escape", "y", "shift+Tab", "KP_Enter"; see Headless::key).
void keys(std::initializer_list<std::string> specs);
// One step typing the characters of the string, one key each.
void type(const std::string& chars);
// One step choosing the button with the packed id in the innermost dialog.
void button(uint32_t id);
// Answers a list dialog: the caret moved down to the line (from 1) with the arrow key, then
// Return for OK, Escape for cancel, else the button with the packed id.
void list(int64_t line, uint32_t result);
// One step running the action inside the loop.
void step(std::function<void()> action);

}  // namespace dlganswer
