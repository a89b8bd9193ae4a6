#pragma once

#include "Platform/Kernel/OSMetaClass.h"
#include "Platform/Kernel/PropertyValue.h"

#include <string>
#include <vector>

// What a driver bundle brings into the kernel when it is loaded: its
// identifier, its matching personalities and the classes they name.
struct KextBundle {
    std::string identifier;
    std::vector<PropertyTable> personalities;
    std::vector<const OSMetaClass*> classes;
};
