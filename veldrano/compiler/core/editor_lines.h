#pragma once
// The editor's lines as a compile reads them: one compact copy, the UTF-8
// byte-order mark before the first line skipped, a tab outside a text a blank.
#include "veldrano/base/source_document.h"
#include "veldrano/base/source_text.h"

namespace veldrano::compiler {

SourceText ReadEditorLines(const SourceDocument& document);

}  // namespace veldrano::compiler
