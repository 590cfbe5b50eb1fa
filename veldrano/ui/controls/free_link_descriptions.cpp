// The description texts that FreeLink publishes with its members and events.
#include <array>
#include <utility>

#include "veldrano/ui/controls/free_link.h"

namespace veldrano::controls {

namespace {
// Each pair holds a member name and its text as plain C strings, so the lookup compares the first
// half and returns the second. The count of 24 is part of the type: a further pair does not
// compile until it is raised, and removing one without lowering it leaves a pair of null pointers
// at the end. Both halves are read as Latin-1, so other characters would come out wrong.
const std::array<std::pair<const char*, const char*>, 24> kDescriptions{{
    {"BackColor", "Returns/sets the background color used to display text and graphics in an object."},
    {"ForeColor", "Returns/sets the foreground color used to display text and graphics in an object."},
    {"Enabled", "Returns/sets a value that determines whether an object can respond to user-generated events."},
    {"Font", "Returns a Font object."},
    {"BorderStyle", "Returns/sets the border style for an object."},
    {"Refresh", "Forces a complete repaint of a object."},
    {"AutoSize", "Determines whether a control is automatically resized to display its entire contents."},
    {"WordWrap", "Returns/sets a value that determines whether a control expands to fit the text in its Caption."},
    {"Caption", "Returns/sets the text displayed in an object's title bar or below an object's icon."},
    {"HyperLink", "Sets/Returns the URL used."},
    {"MouseIcon", "Sets a custom mouse icon."},
    {"MousePointer", "Returns/sets the type of mouse pointer displayed when over part of an object."},
    {"UseMnemonic", "Returns/sets a value that specifies whether an & in a Label's Caption property defines an access key."},
    {"FontActive", "Returns a Font object used when the mouse is over the object."},
    {"ForeColorActive", "Returns/sets the foreground color used to display text and graphics in an object when the mouse is over it."},
    {"Appearance", "Returns/sets whether or not an object is painted at run time with 3-D effects."},
    {"Alignment", "Returns/sets the alignment of a CheckBox or OptionButton, or a control's text."},
    {"OpenURL", "Starts the URL in the user's web browser."},
    {"BackColorActive", "Returns/sets the background color used to display text and graphics in an object when the mouse is over it."},
    {"Click", "Occurs when the user presses and then releases a mouse button over an object."},
    {"DblClick", "Occurs when the user presses and releases a mouse button and then presses and releases it again over an object."},
    {"MouseDown", "Occurs when the user presses the mouse button while an object has the focus."},
    {"MouseMove", "Occurs when the user moves the mouse."},
    {"MouseUp", "Occurs when the user releases the mouse button while an object has the focus."},
}};
}  // namespace

// Scans the table from the top and returns the text of the first exact match. The comparison is
// case-sensitive: "HyperLink" finds its text, while "hyperlink" gives an empty string. Being
// static, it can be asked without a widget.
QString FreeLink::Description(const QString& member) {
  for (const auto& [name, text] : kDescriptions)
    if (member == QLatin1String(name)) return QString::fromLatin1(text);
  // Reached when no name matched; the caller gets a null QString, which also tests as empty, so an
  // unknown name needs no exception handling.
  return {};
}

}  // namespace veldrano::controls
