#pragma once
// ParameterPool: a filter stage's uniforms as named parameters.
//
// Each name holds one parameter for the life of the stage; getParameter creates it on the
// first request (value-initialised until its creator sets it) and hands out that same
// parameter afterwards, so values set through it, and links made to it, reach the uniform the
// stage uploads on every apply. The map is ordered by name (byte-wise), which is the order
// the stage uploads in. Asking for an existing name with another type is a programming error
// and throws std::invalid_argument; the entry stays as it was.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "ofParameter.h"

class ParameterPool {
public:
    std::map<std::string, std::shared_ptr<ofAbstractParameter>> parameters;

    // Used with T = int, float and bool.
    template <class T>
    ofParameter<T>& getParameter(std::string name) {
        auto entry = parameters.find(name);
        if (entry == parameters.end()) {
            ofParameter<T> parameter;
            parameter.setName(name);
            entry = parameters.emplace(name, parameter.newReference()).first;
        }
        auto* typed = dynamic_cast<ofParameter<T>*>(entry->second.get());
        if (!typed)
            throw std::invalid_argument("uniform \"" + name + "\" is pooled with another type");
        return *typed;
    }
};
