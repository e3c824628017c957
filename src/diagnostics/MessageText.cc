#include "diagnostics/MessageText.h"

#include <string>
#include <utility>
#include <vector>

#include "foundation/MutexLock.h"

using qel::MutexLock;

MessageText::MessageText() : status_(0) {}

MessageText::MessageText(const char* tableName) : MessageText() { loadTable(tableName); }

MessageText::~MessageText() { releaseTable(); }

MessageText& MessageText::loadTable(const char* tableName) {
  // The files are read before the lock is taken: a load that finds no file
  // reports to the error log, which must never wait while this lock is held.
  std::shared_ptr<const qel::SharedMessageTable> table = qel::sharedMessageTable(tableName);
  MutexLock hold(lock_);
  table_ = std::move(table);
  status_ = table_ != nullptr ? 0 : -1;
  return *this;
}

MessageText& MessageText::adoptTable(MHashTable<MString, MString>* table) {
  std::shared_ptr<const qel::SharedMessageTable> shared;
  if (table != nullptr) {
    shared = std::make_shared<const qel::SharedMessageTable>(table);
  }
  MutexLock hold(lock_);
  table_ = std::move(shared);
  status_ = table_ != nullptr ? 0 : -1;
  return *this;
}

MessageText& MessageText::releaseTable() {
  MutexLock hold(lock_);
  table_.reset();
  return *this;
}

int MessageText::hasTable() {
  MutexLock hold(lock_);
  return table_ != nullptr ? 1 : 0;
}

MessageText& MessageText::setKey(const char* key) {
  MutexLock hold(lock_);
  key_ = key;
  return *this;
}

MessageText& MessageText::addArgument(const char* argument) {
  MutexLock hold(lock_);
  arguments_.insertAtEnd(MString(argument));
  return *this;
}

MString MessageText::buildText() {
  MutexLock hold(lock_);
  MString text;
  if (key_.isEmpty() == 0) {
    MString stored;
    if (table_ == nullptr || !table_->lookup(key_, stored)) {
      text = key_;
    } else {
      std::vector<const MString*> args;
      for (arguments_.first(); arguments_.offRight() == 0; arguments_.moveRight()) {
        args.push_back(arguments_.item());
      }
      // One pass over the stored text: what an argument brings in is never
      // searched for placeholders. "%" and the digits are ASCII bytes below
      // 0x40, which no supported code set uses inside a multibyte character.
      const char* s = stored.cStr() != nullptr ? stored.cStr() : "";
      std::string out;
      const char* run = s;
      for (const char* p = s; *p != '\0'; ++p) {
        if (*p != '%' || p[1] < '1' || p[1] > '9') {
          continue;
        }
        const auto index = static_cast<std::size_t>(p[1] - '1');
        if (index >= args.size()) {
          continue;
        }
        out.append(run, static_cast<std::size_t>(p - run));
        const char* arg = args[index]->cStr();
        out.append(arg != nullptr ? arg : "");
        run = p + 2;
        ++p;
      }
      out.append(run);
      text = out.c_str();
    }
  }
  arguments_.deleteAll();
  key_.clear();
  return text;
}
