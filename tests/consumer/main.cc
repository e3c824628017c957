// Uses the exported foundation classes the way an outside C++ program would:
// strings, a value list, the hash table with its pairs, the mutex and the
// assertion report. Prints "consumer: OK" and exits 0 when every result is
// as expected.
#include <qelLib/HashCntr.h>
#include <qelLib/LinkedList.h>
#include <qelLib/MHashTable.h>
#include <qelLib/MString.h>
#include <qelLib/MutexMgt.h>
#include <qelLib/qelTerminate.h>

#include <iostream>
#include <sstream>

namespace {

int failures = 0;

void check(bool ok, const char* what) {
  if (!ok) {
    std::cerr << "consumer: FAILED " << what << '\n';
    ++failures;
  }
}

}  // namespace

int main() {
  MString s("Hello");
  s.append(", world").toLower();
  check(s == "hello, world", "MString");

  LinkedList<MString> list;
  list.insertAtEnd(MString("one"));
  list.insertAtEnd(MString("two"));
  LinkedList<MString> copy(list);
  check(copy == list && copy.count() == 2, "LinkedList copy");
  check(copy.member(MString("two")) == 1 && *copy.item() == "two", "LinkedList member");

  MHashTable<MString, MString> table;
  for (int i = 0; i < 30; ++i) {
    MString key("key");
    key.append(static_cast<char>('A' + i));
    table.insertElement(key, new MString(key + "-value"));
  }
  check(table.length() == 30 && table.tableSize() == 43, "MHashTable growth");
  const MString* found = table.item("keyC");
  check(found != nullptr && *found == "keyC-value" && table.status() == 2, "MHashTable item");
  table.deleteElement("keyC");
  check(table.status() == 3 && table.keyExists("keyC") == 0, "MHashTable deleteElement");

  std::ostringstream pair;
  pair << HashCntr<MString, MString>(new MString("k"), new MString("v"));
  check(pair.str() == "k\nv", "HashCntr stream operator");

  MutexMgt mutex;
  mutex.lock();
  check(mutex.lockCount() == 1, "MutexMgt");
  mutex.unlock();

  qelTerminate("consumer", 1, "a report from outside the library");

  if (failures != 0) {
    return 1;
  }
  std::cout << "consumer: OK\n";
  return 0;
}
