// Keyboard input sources of an input-method framework on the session bus (Fcitx5 or IBus), for
// both backends; inert without one.
#pragma once
#include <optional>

#include "platform/platform.h"

namespace pf::inputsource {

// The engine in use as an identifier ("fcitx5:" or "ibus:" and its name, ".Japanese" after a
// Japanese one); nullopt without a framework on the session bus.
std::optional<Utf8> selected();
// Selects the engine an identifier of ours names; another platform's name of the Japanese
// source selects the framework's first Japanese engine, any other name the engine used before
// it. False without a framework, or when it refused.
bool select(const Utf8& id);

}  // namespace pf::inputsource
