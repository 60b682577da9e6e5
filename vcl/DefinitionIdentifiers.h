// Reads the platform's named constants (colours, cursors, font styles) out of definitions.
#pragma once

#include "vcl/Controls.h"
#include "vcl/Definition.h"
#include "vcl/Graphics.h"

namespace vcl {

TColor ColorFromIdentifier(const TDefinitionValue& value);
TCursor CursorFromIdentifier(const TDefinitionValue& value);
// Applies "Name", "Height", "Style", "Color" or "Charset"; false for an unknown font property.
bool ReadFontProperty(TFont& font, const String& property, const TDefinitionValue& value);

} // namespace vcl
