#include "veldrano/ui/main/menu_table.h"

#include <array>

namespace veldrano::ui {

namespace {

constexpr std::array kItems = {
    MenuItemSpec{"", "mnuFile", "&File", "", ""},
    MenuItemSpec{"mnuFile", "bar2", "-", "", ""},
    MenuItemSpec{"mnuFile", "mnuFileNew", "&New Project", "Ctrl+N", "s_Key16"},
    MenuItemSpec{"mnuFile", "mnuFileOpen", "&Open Project", "Ctrl+O", "s_Key6"},
    MenuItemSpec{"mnuFile", "mnuFileReOpen", "&ReOpen Project...", "", ""},
    MenuItemSpec{"mnuFile", "bar0", "-", "", ""},
    MenuItemSpec{"mnuFile", "mnuFileSave", "&Save Document", "Ctrl+S", "s_Key13"},
    MenuItemSpec{"mnuFile", "mnuFileSaveAs", "Save Document &As", "", ""},
    MenuItemSpec{"mnuFile", "mnuFilePageSetup", "Page &Setup..", "", ""},
    MenuItemSpec{"mnuFile", "mnuFilePrint", "&Print", "Ctrl+P", "s_Key14"},
    MenuItemSpec{"mnuFile", "mnuFileBar0", "-", "", ""},
    MenuItemSpec{"mnuFile", "clearclip", "&Clear Clipboard", "", ""},
    MenuItemSpec{"mnuFile", "bar17", "-", "", ""},
    MenuItemSpec{"mnuFile", "mnuFileExit", "&Exit", "", "s_Key17"},
    MenuItemSpec{"mnuFile", "bar6", "-", "", "", false},
    MenuItemSpec{"", "edit", "E&dit", "", ""},
    MenuItemSpec{"edit", "bar", "-", "", ""},
    MenuItemSpec{"edit", "undo", "&Undo", "Ctrl+Z", "s_Key9"},
    MenuItemSpec{"edit", "redo", "&Redo", "Ctrl+Y", "s_Key10"},
    MenuItemSpec{"edit", "bar8", "-", "", ""},
    MenuItemSpec{"edit", "cut", "&Cut", "Ctrl+X", "s_Key3"},
    MenuItemSpec{"edit", "copy", "&Copy", "Ctrl+C", "s_Key5"},
    MenuItemSpec{"edit", "paste", "&Paste", "Ctrl+V", "s_Key11"},
    MenuItemSpec{"edit", "delete", "&Delete", "Shift+Del", "s_Key8"},
    MenuItemSpec{"edit", "bar9", "-", "", ""},
    MenuItemSpec{"edit", "finf", "&Find", "Ctrl+F", "s_Key4"},
    MenuItemSpec{"edit", "findnext", "Find &Next", "F3", ""},
    MenuItemSpec{"edit", "replacee", "Replace", "Ctrl+R", "", false},
    MenuItemSpec{"edit", "gotoo", "&Go To..", "Ctrl+G", ""},
    MenuItemSpec{"edit", "bar10", "-", "", ""},
    MenuItemSpec{"edit", "selectall", "Select All", "Ctrl+A", ""},
    MenuItemSpec{"edit", "bar18", "-", "", "", false},
    MenuItemSpec{"", "tools", "&Tools", "", ""},
    MenuItemSpec{"tools", "bar11", "-", "", ""},
    MenuItemSpec{"tools", "wordcont", "Word Count", "Ctrl+W", ""},
    MenuItemSpec{"tools", "bar12", "-", "", "", false},
    MenuItemSpec{"", "options", "&Options", "", ""},
    MenuItemSpec{"options", "bar13", "-", "", ""},
    MenuItemSpec{"options", "mainoptions", "Main Options", "Ctrl+H", ""},
    MenuItemSpec{"options", "bar14", "-", "", ""},
    MenuItemSpec{"options", "color", "Color", "", "s_Key2"},
    MenuItemSpec{"options", "bar15", "-", "", ""},
    MenuItemSpec{"options", "fontt", "Font", "Ctrl+F7", "s_Key19"},
    MenuItemSpec{"options", "bar16", "-", "", "", false},
    MenuItemSpec{"", "website", "&WebSite", "", ""},
    MenuItemSpec{"", "mnuHelp", "&?", "", ""},
    MenuItemSpec{"mnuHelp", "bar5", "-", "", ""},
    MenuItemSpec{"mnuHelp", "mnuHelpContents", "&HelpContents", "", "s_Key15"},
    MenuItemSpec{"mnuHelp", "mnuHelpAbout", "&HelpAbout", "", "s_Key1"},
    MenuItemSpec{"mnuHelp", "bar4", "-", "", "", false},
};

}  // namespace

std::span<const MenuItemSpec> MainMenuItems() { return kItems; }

}  // namespace veldrano::ui
