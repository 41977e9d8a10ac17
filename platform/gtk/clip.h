// Inside the GTK backend: the general pasteboard on the X11 CLIPBOARD selection, and the workspace.
#pragma once
#include <optional>
#include <vector>

#include "platform/platform.h"

namespace pf::detail::gtkclip {

void declare(const std::vector<Utf8>& types);
bool set(const Utf8& type, const Utf8& value);
std::optional<Utf8> get(const Utf8& type);
bool has(const Utf8& type);
void store();
bool openURI(const Utf8& uri);

}  // namespace pf::detail::gtkclip
