#pragma once

// A case of a test table prints as its name when a parameterised test fails. Bring it into the
// namespace that declares the case type (`using larkvane::test::operator<<;`), where Google Test
// looks for it.

#include <ostream>

namespace larkvane::test {

template <typename Case>
auto operator<<(std::ostream& os, const Case& c) -> decltype(os << c.name) {
    return os << c.name;
}

} // namespace larkvane::test
