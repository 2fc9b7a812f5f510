#pragma once

namespace toolkit {

// Installs, once per process, the accessibility factory that gives every
// KindSelector the interface of a combo box whose name is its own (its
// accessible name, else the text of the label whose buddy it is) and whose
// value is its text. Qt's own combo box interface takes the text as the name.
// Raises nothing but std::bad_alloc.
void installKindSelectorAccessibility();

} // namespace toolkit
