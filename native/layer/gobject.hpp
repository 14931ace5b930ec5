#pragma once
// Ownership of GLib and GObject handles: a ref-counted object pointer built by adopt()
// or ref(), and move-only handles with their free function. No hand-paired unrefs.

#include <glib-object.h>

#include <memory>
#include <utility>

namespace pellmora::layer {

template <class T> class GObjectPtr {
public:
  GObjectPtr() = default;
  GObjectPtr(std::nullptr_t) {}
  ~GObjectPtr() { reset(); }

  // Takes over a reference the caller owns (a "transfer full" return value).
  static GObjectPtr adopt(T* p) {
    GObjectPtr out;
    out.m_p = p;
    return out;
  }
  // Adds a reference of our own (a "transfer none" value we keep); sinks floating ones.
  static GObjectPtr ref(T* p) {
    if (p)
      g_object_ref_sink(p);
    return adopt(p);
  }

  GObjectPtr(const GObjectPtr& other) : m_p(other.m_p) {
    if (m_p)
      g_object_ref(m_p);
  }
  GObjectPtr(GObjectPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(m_p, other.m_p);
    return *this;
  }

  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  void reset() {
    if (T* p = std::exchange(m_p, nullptr))
      g_object_unref(p);
  }

private:
  T* m_p = nullptr;
};

template <class T> GObjectPtr<T> adopt(T* p) {
  return GObjectPtr<T>::adopt(p);
}
template <class T> GObjectPtr<T> ref(T* p) {
  return GObjectPtr<T>::ref(p);
}

template <class T, void (*Free)(T*)> struct FreeWith {
  void operator()(T* p) const noexcept {
    if (p)
      Free(p);
  }
};

// A move-only handle freed with `Free`, e.g. Unique<GError, g_error_free>.
template <class T, void (*Free)(T*)> using Unique = std::unique_ptr<T, FreeWith<T, Free>>;

inline void free_chars(gchar* p) {
  g_free(p);
}
using Chars = Unique<gchar, free_chars>;
using Error = Unique<GError, g_error_free>;
using Bytes = Unique<GBytes, g_bytes_unref>;

// A ref-counted boxed value with its own ref and unref functions.
template <class T, T* (*Ref)(T*), void (*Unref)(T*)> class Boxed {
public:
  Boxed() = default;
  static Boxed ref(T* p) {
    Boxed out;
    out.m_p = p ? Ref(p) : nullptr;
    return out;
  }
  ~Boxed() { reset(); }
  Boxed(const Boxed& other) : m_p(other.m_p ? Ref(other.m_p) : nullptr) {}
  Boxed(Boxed&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  Boxed& operator=(Boxed other) noexcept {
    std::swap(m_p, other.m_p);
    return *this;
  }
  T* get() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  void reset() {
    if (T* p = std::exchange(m_p, nullptr))
      Unref(p);
  }

private:
  T* m_p = nullptr;
};

} // namespace pellmora::layer
