#pragma once
// Single fields of line records that a window writes while the player's timer thread reads the
// same records: the effect sheet's test play plays the sheet's own buffer, and its pages change
// values meanwhile. Each access is one relaxed atomic load or store of that field, so a change is
// heard from the next line the player starts, without a lock and without a data race.
//
// Every field passed here must be naturally aligned (the fields of LineRecord are).

#include <atomic>

namespace qor {

template <class T>
T LoadShared(const T& field) noexcept {
    // atomic_ref needs a non-const object; a relaxed load never writes it.
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

template <class T>
void StoreShared(T& field, T value) noexcept {
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

}  // namespace qor
