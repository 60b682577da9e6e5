// Creates a form's components from its stored definition.
#pragma once

#include "vcl/Definition.h"

#include <functional>
#include <string_view>

namespace vcl {

class TCustomForm;

// Finds the definition among the module's resources (RCDATA named after the form class,
// upper case) and reads it into the form. Throws EReadError naming file and line.
void LoadFormDefinition(TCustomForm& form);

// Reads definition text into the form; every error it throws names fileName, and the line
// where one is concerned. A published field of the form that the definition does not create
// is an error too.
void ReadFormDefinition(TCustomForm& form, std::string_view text, const String& fileName);

// Makes an empty component of a class that definitions may name; nullptr for an unknown class.
TComponent* CreateComponentOfClass(const String& className, TComponent* owner);

} // namespace vcl
