#pragma once

#include <cstring>
#include <new>
#include <utility>

namespace larkvane {

// Zero-filled storage, then construction; null and nothing left behind if the storage is not
// there. Every module makes its instance this way, so no member starts from leftover memory.
template <typename T, typename... Arguments>
T* newZeroFilledInstance(Arguments&&... arguments) noexcept {
    void* storage = ::operator new(sizeof(T), std::nothrow);
    if (storage == nullptr) {
        return nullptr;
    }
    std::memset(storage, 0, sizeof(T));
    return new (storage) T(std::forward<Arguments>(arguments)...);
}

template <typename T> void deleteZeroFilledInstance(T* instance) noexcept {
    instance->~T();
    ::operator delete(instance);
}

} // namespace larkvane
