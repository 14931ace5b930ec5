#pragma once
// The typed store of managed records: one value per type, looked up by type. Records
// carry their own locks; the store only hands out references that live as long as it.

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pellmora::layer {

namespace detail {
// Ends the process with "Pellmora: <what> <type name>" on standard error.
[[noreturn]] void managed_fault(const char* what, const std::type_info& type);
} // namespace detail

class ManagedStore {
public:
  ManagedStore() = default;
  ManagedStore(const ManagedStore&) = delete;
  ManagedStore& operator=(const ManagedStore&) = delete;
  ~ManagedStore() {
    // Records go in the reverse order of registration.
    m_records.clear();
    while (!m_order.empty())
      m_order.pop_back();
  }

  // Registers the record of type T built from `args`. A type registered twice is a
  // programming fault that ends the process.
  template <class T, class... Args> T& manage(Args&&... args) {
    auto value = std::make_shared<T>(std::forward<Args>(args)...);
    std::unique_lock lock(m_mutex);
    if (m_records.contains(typeid(T))) {
      lock.unlock();
      detail::managed_fault("registered a managed record twice:", typeid(T));
    }
    m_records.emplace(typeid(T), value);
    m_order.push_back(value);
    return *value;
  }

  // The record of type T; a missing record is a programming fault that ends the process.
  template <class T> T& state() const {
    if (T* p = try_state<T>())
      return *p;
    detail::managed_fault("no managed record of type", typeid(T));
  }

  template <class T> T* try_state() const {
    std::shared_lock lock(m_mutex);
    auto it = m_records.find(typeid(T));
    return it == m_records.end() ? nullptr : static_cast<T*>(it->second.get());
  }

private:
  mutable std::shared_mutex m_mutex;
  std::unordered_map<std::type_index, std::shared_ptr<void>> m_records;
  std::vector<std::shared_ptr<void>> m_order;
};

} // namespace pellmora::layer
