// Inside the GTK backend: the file choosers and the floating colour and font choosers.
#pragma once
#include <optional>

#include "platform/backend.h"

namespace pf::detail::gtkpanels {

std::optional<Utf8> open(const Utf8* folder, const Utf8* title);
std::optional<Utf8> save(const Utf8* folder, const Utf8* name, const Utf8* title);
void colorChanged(ColorPanelState&);
void colorRead(ColorPanelState&);
void fontChanged(FontPanelState&);
void fontRead(FontPanelState&);

}  // namespace pf::detail::gtkpanels
