#pragma once

#include "core/FactoryPresets.h"
#include "editor/EditorHost.h"

#include <array>
#include <string>
#include <vector>

namespace larkvane::editor::test {

// An EditorHost that holds the ten values and writes down every call, in order.
class FakeHost : public EditorHost {
  public:
    struct Call {
        char kind; // 'b' begin, 'v' value, 'e' end
        int index;
        float value;
        bool operator==(const Call& o) const {
            return kind == o.kind && index == o.index && value == o.value;
        }
    };

    std::array<float, kParameterCount> values = tableDefaults();
    std::vector<Call> calls;

    float parameterValue(int index) const override { return values.at(index); }
    void beginEdit(int index) override { calls.push_back({'b', index, 0.0f}); }
    void performEdit(int index, float value) override {
        values.at(index) = value;
        calls.push_back({'v', index, value});
    }
    void endEdit(int index) override { calls.push_back({'e', index, 0.0f}); }
};

} // namespace larkvane::editor::test
