// Every tool's entry, one function per tool, each defined in Tools.cpp beside
// the tool's argument struct and its code. The catalog calls them in catalog
// order.
#pragma once

#include "server/ToolCatalog.h"

namespace ombrix::tools {

ToolEntry pingHost();
ToolEntry listTargets();
ToolEntry getHierarchy();
ToolEntry findViews();
ToolEntry readAttributes();
ToolEntry readViewDetails();
ToolEntry takeScreenshot();
ToolEntry listClassMethods();
ToolEntry refreshHierarchy();
ToolEntry captureSnapshot();
ToolEntry listSnapshots();
ToolEntry dropSnapshot();
ToolEntry diffSnapshots();
ToolEntry invokeMethod();
ToolEntry modifyAttribute();

} // namespace ombrix::tools
