// MHashTable<K, D>: a chained hash table from keys to data objects, with a
// status code for the last operation instead of error results.
//
// Ownership
//   - insertElement copies the key (the table keeps its own K) and adopts the
//     data pointer. When the key is already present (status -2) nothing is
//     stored and the data stays the caller's.
//   - replaceData deletes the old data of the pair and adopts the new one;
//     when the key is absent (status -3) the new data stays the caller's.
//   - deleteElement, wipeOut, newTable and the destructor delete the pairs
//     they drop: the key copy, the data and the container.
//   - item() lends the stored data: valid until its pair is deleted or its
//     data replaced.
//   - currentKeys() returns an array the table owns: valid until the next
//     currentKeys(), newTable() or the destruction of the table. Never free
//     it.
//   Not copyable: the table owns its buckets and pairs.
//
// Sizes and growth
//   The number of buckets is always a prime >= 29 (the default is 29; a
//   requested size n gives the smallest prime >= max(n, 25)). Before an
//   insertion that would bring the entry count above trunc(size * 0.8f), the
//   table grows to nextPrime(trunc(size * 1.5)) buckets, moving (never
//   copying) every pair: 29 buckets hold 23 pairs, the 24th grows the table to
//   43, the 35th to 67, and so on. The table never shrinks except through
//   newTable().
//
// Status codes (status())
//     1  constructors, newTable, wipeOut; insertElement stored the pair
//     2  item found the key and returns its (non-null) data
//     3  deleteElement deleted the pair
//     4  replaceData replaced the data
//    -2  insertElement found the key already present; nothing stored
//    -3  item, deleteElement, replaceData: key not present (item: also when
//        present with null data)
//   keyExists, currentKeys, length, empty, keySize, same, ==, !=, stats and
//   dump leave the status unchanged.
//
// Contract violations
//   An empty key given to insertElement, deleteElement or replaceData is
//   reported through qelTerminate (file argument "w:\CPP\inc\qelLib\MHashTable")
//   and the operation then proceeds: the empty key is a key like any other.
//
// Invariants
//   - A pair lives in bucket hashValue(key) % size, after the pairs of that
//     bucket inserted before it. Keys are unique under K's operator==.
//   - No stored pair has a null key; data may be null.
//   - length() equals the number of stored pairs.
//
// Thread safety: none. Every search moves the cursor of a bucket's chain, so
// even item() and keyExists() must not run concurrently with anything else on
// the same table.
//
// K needs hashValue() (non-negative int), isEmpty(), operator==, a copy
// constructor, copy assignment, a default constructor and operator<< to an
// ostream; D needs operator== and operator<<. The library exports
// MHashTable<MString, MString>.
#ifndef QELLIB_MHASHTABLE_H_
#define QELLIB_MHASHTABLE_H_

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>

#include "qelLib/HashCntr.h"
#include "qelLib/MString.h"
#include "qelLib/pLinkedList.h"
#include "qelLib/qelExport.h"
#include "qelLib/qelTerminate.h"

template <class K, class D>
class MHashTable {
 public:
  using Pair = HashCntr<K, D>;
  using Chain = pLinkedList<Pair>;

  // 29 buckets, empty, status 1.
  MHashTable();
  // nextPrime(max(n, 25)) buckets, empty, status 1.
  explicit MHashTable(int n);
  MHashTable(const MHashTable&) = delete;
  MHashTable& operator=(const MHashTable&) = delete;
  // Deletes every pair, the buckets and the key snapshot.
  virtual ~MHashTable();

  // Discards every pair, the buckets and the key snapshot, then sets up as
  // MHashTable(n) does; resize count 0, status 1. On allocation failure the
  // table is left as it was.
  MHashTable& newTable(int n);

  // Stores a copy of key with data adopted; status 1, or -2 when the key is
  // present (data stays the caller's).
  MHashTable& insertElement(const K& key, D* data);
  // Deletes the pair of key; status 3, or -3 when absent.
  MHashTable& deleteElement(const K& key);
  // Replaces the data of key's pair (the old data is deleted); status 4, or
  // -3 when absent (data stays the caller's).
  MHashTable& replaceData(const K& key, D* data);
  // The stored data of key, still the table's; null when absent. Status 2
  // for a non-null result, else -3.
  const D* item(const K& key);
  // 1 when key is present. Status unchanged.
  int keyExists(const K& key);

  int empty() const { return entries_ == 0 ? 1 : 0; }
  int length() const { return entries_; }
  // Deletes every pair; size, resize count and key snapshot stay. Status 1.
  MHashTable& wipeOut();
  int status() const { return status_; }

  // A fresh snapshot of all keys, ordered by bucket index and, within a
  // bucket, by insertion; null when the table is empty. Replaces (and frees)
  // the previous snapshot. The table owns the array.
  const K* currentKeys();
  // Length of the last snapshot.
  int keySize() const { return keySize_; }

  // Number of buckets and of growths since construction or newTable().
  int tableSize() const { return tableSize_; }
  int resizeCount() const { return resizeCount_; }

  // 1 when both are the very same table (the same bucket array).
  int same(const MHashTable& other) const;
  // Same size, same count, and bucket by bucket the same pairs in the same
  // order (keys and data compared with ==).
  int operator==(const MHashTable& other) const;
  int operator!=(const MHashTable& other) const;

  // Writes the statistics block, then every non-empty bucket with its pairs.
  // A null title counts as empty.
  virtual void dump(const char* title, int indent, std::ostream& os);
  // Writes the statistics block:
  //   <newline>
  //   P"Object type: MHashTable"
  //   P<75 - indent hyphens>
  //   P<title>                    (only for a non-empty title)
  //   P"Table entries: "<count>
  //   P"Table size:    "<buckets>
  //   P"Collisions:    "<sum of (chain length - 1) over chains of 2 or more>
  //   P"Longest chain: "<longest chain length>
  //   P"Resize count:  "<growths>
  //   <empty line>
  // where P is indent spaces.
  virtual void stats(const char* title, int indent, std::ostream& os);

  // Smallest prime >= n (2 for n < 2).
  static int nextPrime(int n);
  // 1 when n is prime.
  static int isPrime(int n);

 private:
  enum : int {
    kDefaultSize = 29,
    kMinRequest = 25,
    // Lines under which contract violations are reported; part of the
    // reports' fixed text, like the path in report().
    kInsertEmptyLine = 178,
    kDeleteEmptyLine = 219,
    kReplaceEmptyLine = 244,
    kResizeLine = 439
  };

  static void report(int line, const char* message);
  int bucketOf(const K& key, int size) const;
  // Walks key's chain from its first pair; leaves its cursor on the match
  // (and returns it) or off the right end (and returns null).
  Pair* search(Chain& chain, const K& key);
  void grow();

  Chain* buckets_;
  K* keys_;
  std::int32_t keySize_;
  std::int32_t status_;
  std::int32_t tableSize_;
  std::int32_t entries_;
  std::int32_t resizeCount_;
};

template <class K, class D>
MHashTable<K, D>::MHashTable() : MHashTable(kDefaultSize) {}

template <class K, class D>
MHashTable<K, D>::MHashTable(int n)
    : buckets_(nullptr),
      keys_(nullptr),
      keySize_(0),
      status_(1),
      tableSize_(nextPrime(n > kMinRequest ? n : kMinRequest)),
      entries_(0),
      resizeCount_(0) {
  buckets_ = new Chain[tableSize_];
}

template <class K, class D>
MHashTable<K, D>::~MHashTable() {
  delete[] buckets_;
  delete[] keys_;
}

template <class K, class D>
MHashTable<K, D>& MHashTable<K, D>::newTable(int n) {
  const int size = nextPrime(n > kMinRequest ? n : kMinRequest);
  Chain* fresh = new Chain[size];
  delete[] buckets_;
  delete[] keys_;
  buckets_ = fresh;
  keys_ = nullptr;
  keySize_ = 0;
  tableSize_ = size;
  entries_ = 0;
  resizeCount_ = 0;
  status_ = 1;
  return *this;
}

template <class K, class D>
void MHashTable<K, D>::report(int line, const char* message) {
  qelTerminate("w:\\CPP\\inc\\qelLib\\MHashTable", line, message);
}

template <class K, class D>
int MHashTable<K, D>::bucketOf(const K& key, int size) const {
  return static_cast<int>(static_cast<unsigned>(key.hashValue()) % static_cast<unsigned>(size));
}

template <class K, class D>
typename MHashTable<K, D>::Pair* MHashTable<K, D>::search(Chain& chain, const K& key) {
  for (chain.first(); chain.offRight() == 0; chain.moveRight()) {
    Pair* pair = chain.item();
    if (pair != nullptr && pair->key() != nullptr && *pair->key() == key) {
      return pair;
    }
  }
  return nullptr;
}

template <class K, class D>
MHashTable<K, D>& MHashTable<K, D>::insertElement(const K& key, D* data) {
  if (key.isEmpty() != 0) {
    report(kInsertEmptyLine, "Insert with empty key value.");
  }
  if (buckets_ == nullptr) {
    buckets_ = new Chain[kDefaultSize];
    tableSize_ = kDefaultSize;
  }
  if (search(buckets_[bucketOf(key, tableSize_)], key) != nullptr) {
    status_ = -2;
    return *this;
  }
  const int limit = static_cast<int>(static_cast<float>(tableSize_) * 0.8F);
  if (entries_ + 1 > limit) {
    grow();
  }
  // The pair takes the data only once it is linked in, so that a failed
  // allocation leaves the data with the caller and nothing stored.
  auto pair = std::make_unique<Pair>();
  pair->key(new K(key));
  buckets_[bucketOf(key, tableSize_)].insertAtEnd(pair.get());
  pair.release()->data(data);
  status_ = 1;
  ++entries_;
  return *this;
}

template <class K, class D>
void MHashTable<K, D>::grow() {
  const double wanted = static_cast<double>(tableSize_) * 1.5;
  const int size =
      nextPrime(wanted >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(wanted));
  if (size <= tableSize_) {
    report(kResizeLine, "Resize must create larger hash table.");
  }
  auto fresh = std::make_unique<Chain[]>(static_cast<std::size_t>(size));
  ++resizeCount_;
  for (int i = 0; i < tableSize_; ++i) {
    Chain& old = buckets_[i];
    old.first();
    while (old.offRight() == 0) {
      const Pair* pair = old.item();
      old.moveToEnd(fresh[bucketOf(*pair->key(), size)]);
    }
  }
  delete[] buckets_;
  buckets_ = fresh.release();
  tableSize_ = size;
}

template <class K, class D>
MHashTable<K, D>& MHashTable<K, D>::deleteElement(const K& key) {
  if (key.isEmpty() != 0) {
    report(kDeleteEmptyLine, "Delete with empty key.");
  }
  if (buckets_ == nullptr) {
    status_ = -3;
    return *this;
  }
  Chain& chain = buckets_[bucketOf(key, tableSize_)];
  if (search(chain, key) == nullptr) {
    status_ = -3;
    return *this;
  }
  chain.remove();
  status_ = 3;
  --entries_;
  return *this;
}

template <class K, class D>
MHashTable<K, D>& MHashTable<K, D>::replaceData(const K& key, D* data) {
  if (key.isEmpty() != 0) {
    report(kReplaceEmptyLine, "Replace with empty key value.");
  }
  Pair* pair = buckets_ == nullptr ? nullptr : search(buckets_[bucketOf(key, tableSize_)], key);
  if (pair == nullptr) {
    status_ = -3;
    return *this;
  }
  pair->replaceData(data);
  status_ = 4;
  return *this;
}

template <class K, class D>
const D* MHashTable<K, D>::item(const K& key) {
  const Pair* pair =
      buckets_ == nullptr ? nullptr : search(buckets_[bucketOf(key, tableSize_)], key);
  const D* data = pair != nullptr ? pair->data() : nullptr;
  status_ = data != nullptr ? 2 : -3;
  return data;
}

template <class K, class D>
int MHashTable<K, D>::keyExists(const K& key) {
  if (buckets_ == nullptr) {
    return 0;
  }
  return search(buckets_[bucketOf(key, tableSize_)], key) != nullptr ? 1 : 0;
}

template <class K, class D>
MHashTable<K, D>& MHashTable<K, D>::wipeOut() {
  for (int i = 0; buckets_ != nullptr && i < tableSize_; ++i) {
    buckets_[i].deleteAll();
  }
  entries_ = 0;
  status_ = 1;
  return *this;
}

template <class K, class D>
const K* MHashTable<K, D>::currentKeys() {
  delete[] keys_;
  keys_ = nullptr;
  keySize_ = 0;
  if (entries_ == 0) {
    return nullptr;
  }
  keys_ = new K[entries_];
  keySize_ = entries_;
  int next = 0;
  for (int i = 0; i < tableSize_; ++i) {
    Chain& chain = buckets_[i];
    for (chain.first(); chain.offRight() == 0 && next < keySize_; chain.moveRight()) {
      keys_[next++] = *chain.item()->key();
    }
  }
  return keys_;
}

template <class K, class D>
int MHashTable<K, D>::same(const MHashTable& other) const {
  return buckets_ == other.buckets_ ? 1 : 0;
}

template <class K, class D>
int MHashTable<K, D>::operator==(const MHashTable& other) const {
  if (tableSize_ != other.tableSize_ || entries_ != other.entries_) {
    return 0;
  }
  if (buckets_ == nullptr || other.buckets_ == nullptr) {
    return buckets_ == other.buckets_ ? 1 : 0;
  }
  for (int i = 0; i < tableSize_; ++i) {
    if (buckets_[i] != other.buckets_[i]) {
      return 0;
    }
  }
  return 1;
}

template <class K, class D>
int MHashTable<K, D>::operator!=(const MHashTable& other) const {
  return (*this == other) != 0 ? 0 : 1;
}

template <class K, class D>
void MHashTable<K, D>::stats(const char* title, int indent, std::ostream& os) {
  int collisions = 0;
  int longest = 0;
  for (int i = 0; buckets_ != nullptr && i < tableSize_; ++i) {
    const int n = buckets_[i].count();
    if (n >= 2) {
      collisions += n - 1;
    }
    if (n > longest) {
      longest = n;
    }
  }
  const MString pad(' ', indent);
  os << '\n';
  os << pad << "Object type: MHashTable\n";
  os << pad << MString('-', 75 - indent) << '\n';
  if (title != nullptr && title[0] != '\0') {
    os << pad << title << '\n';
  }
  os << pad << "Table entries: " << entries_ << '\n';
  os << pad << "Table size:    " << tableSize_ << '\n';
  os << pad << "Collisions:    " << collisions << '\n';
  os << pad << "Longest chain: " << longest << '\n';
  os << pad << "Resize count:  " << resizeCount_ << '\n';
  os << '\n';
  os.flush();
}

template <class K, class D>
void MHashTable<K, D>::dump(const char* title, int indent, std::ostream& os) {
  stats(title, indent, os);
  const MString pad(' ', indent);
  for (int i = 0; buckets_ != nullptr && i < tableSize_; ++i) {
    Chain& chain = buckets_[i];
    if (chain.isEmpty() != 0) {
      continue;
    }
    os << pad << "Hash Table Index(hash code): " << i << '\n';
    os << pad << MString('-', 60) << '\n';
    for (chain.first(); chain.offRight() == 0; chain.moveRight()) {
      const Pair* pair = chain.item();
      os << pad;
      if (pair->key() != nullptr) {
        os << *pair->key();
      }
      os << '\n';
      if (pair->data() != nullptr) {
        os << *pair->data();
      }
      os << std::endl;
    }
  }
  os << std::endl;
}

template <class K, class D>
int MHashTable<K, D>::isPrime(int n) {
  if (n == 2) {
    return 1;
  }
  if (n <= 1 || n % 2 == 0) {
    return 0;
  }
  for (std::int64_t d = 3; d * d <= n; d += 2) {
    if (n % d == 0) {
      return 0;
    }
  }
  return 1;
}

template <class K, class D>
int MHashTable<K, D>::nextPrime(int n) {
  if (n < 2) {
    return 2;
  }
  // INT_MAX (2^31 - 1) is prime, so the search ends before it could overflow.
  int candidate = n;
  while (isPrime(candidate) == 0) {
    ++candidate;
  }
  return candidate;
}

// The library's instantiation, exported from the shared library.
extern template class QEL_EXPORT MHashTable<MString, MString>;

#endif  // QELLIB_MHASHTABLE_H_
