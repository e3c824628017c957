// HashCntr<K, D>: one key/data pair of a hash table, holding both by pointer.
//
// Ownership
//   - The container owns its key and its data: the destructor deletes both
//     (each when not null).
//   - The constructor and the setters key(K*) and data(D*) adopt the pointer
//     they are given without deleting the one they replace: take that one
//     out first with unlinkKey() / unlinkData(), or it leaks.
//   - replaceData(D*) deletes the previous data, then adopts the new one.
//   - unlinkKey() / unlinkData() hand the pointer to the caller and leave the
//     field null.
//   Not copyable: two containers must never own the same key or data.
//
// Comparison
//   Two containers are equal when their keys are equal and their data are
//   equal (T's operator==). A null key or data is never dereferenced: it
//   equals only another null in the same field.
//
// Invariants
//   - key() is null only in a default-constructed container or after
//     unlinkKey(); a container stored in an MHashTable always has a key.
//   - data() may be null.
//
// The library exports HashCntr<MString, MString> and its stream operator.
#ifndef QELLIB_HASHCNTR_H_
#define QELLIB_HASHCNTR_H_

#include <ostream>

#include "qelLib/MString.h"
#include "qelLib/qelExport.h"

template <class K, class D>
class HashCntr {
 public:
  // Key and data null.
  HashCntr() : key_(nullptr), data_(nullptr) {}
  // Adopts both pointers.
  HashCntr(K* key, D* data) : key_(key), data_(data) {}
  HashCntr(const HashCntr&) = delete;
  HashCntr& operator=(const HashCntr&) = delete;
  // Deletes key and data.
  ~HashCntr();

  K* key() const { return key_; }
  // Adopts key; the previous key is not deleted.
  HashCntr& key(K* key);
  D* data() const { return data_; }
  // Adopts data; the previous data is not deleted.
  HashCntr& data(D* data);
  // Hands the key / data to the caller and leaves the field null.
  K* unlinkKey();
  D* unlinkData();
  // Deletes the previous data (unless it is data itself) and adopts data.
  HashCntr& replaceData(D* data);

  int operator==(const HashCntr& other) const;
  int operator!=(const HashCntr& other) const;

 private:
  K* key_;
  D* data_;
};

namespace qel {
// Equality of two optional values: both null, or both set and equal.
template <class T>
int pointeeEqual(const T* a, const T* b) {
  if (a == nullptr || b == nullptr) {
    return a == b ? 1 : 0;
  }
  return *a == *b ? 1 : 0;
}
}  // namespace qel

template <class K, class D>
HashCntr<K, D>::~HashCntr() {
  delete key_;
  delete data_;
}

template <class K, class D>
HashCntr<K, D>& HashCntr<K, D>::key(K* key) {
  key_ = key;
  return *this;
}

template <class K, class D>
HashCntr<K, D>& HashCntr<K, D>::data(D* data) {
  data_ = data;
  return *this;
}

template <class K, class D>
K* HashCntr<K, D>::unlinkKey() {
  K* key = key_;
  key_ = nullptr;
  return key;
}

template <class K, class D>
D* HashCntr<K, D>::unlinkData() {
  D* data = data_;
  data_ = nullptr;
  return data;
}

template <class K, class D>
HashCntr<K, D>& HashCntr<K, D>::replaceData(D* data) {
  if (data != data_) {
    delete data_;
    data_ = data;
  }
  return *this;
}

template <class K, class D>
int HashCntr<K, D>::operator==(const HashCntr& other) const {
  return qel::pointeeEqual(key_, other.key_) != 0 && qel::pointeeEqual(data_, other.data_) != 0 ? 1
                                                                                                : 0;
}

template <class K, class D>
int HashCntr<K, D>::operator!=(const HashCntr& other) const {
  return (*this == other) != 0 ? 0 : 1;
}

// Writes the key's text, a newline and the data's text (no newline after it);
// a null key or data writes nothing for that part.
template <class K, class D>
std::ostream& operator<<(std::ostream& os, const HashCntr<K, D>& c) {
  if (c.key() != nullptr) {
    os << *c.key();
  }
  os << '\n';
  if (c.data() != nullptr) {
    os << *c.data();
  }
  return os;
}

// The library's instantiation, exported from the shared library.
extern template class QEL_EXPORT HashCntr<MString, MString>;
extern template QEL_EXPORT std::ostream& operator<< <MString, MString>(
    std::ostream& os, const HashCntr<MString, MString>& c);

#endif  // QELLIB_HASHCNTR_H_
