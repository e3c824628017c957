#include "services/UuidMgt.h"

#include <atomic>
#include <cstring>

#include "services/UuidCodec.h"

namespace qel {

namespace {

// Resolved without a lock: racing resolutions store the same function.
std::atomic<port::UuidCreateFn> gCreator{nullptr};

// Identifiers are always time-based (version 1), as the Java API promises:
// whether the platform's library offers that generator is asked of the
// library itself, never inferred from a system version number. A library
// without it leaves the generator unresolved (creation fails) rather than
// switching to random identifiers.
port::UuidCreateFn resolveCreator() {
  port::UuidCreateFn fn = gCreator.load(std::memory_order_acquire);
  if (fn == nullptr && port::loadUuidLibrary()) {
    fn = port::findUuidGenerator(true);
    gCreator.store(fn, std::memory_order_release);
  }
  return fn;
}

}  // namespace

UuidMgt::UuidMgt(int createNow) : status_(0), uuid_{} {
  init();
  if (createNow != 0) {
    create();
  }
}

UuidMgt::UuidMgt(const unsigned char* gid) : status_(0), uuid_{} {
  init();
  fromGid(gid);
}

UuidMgt::UuidMgt(const char* text) : status_(0), uuid_{} {
  init();
  parse(text);
}

UuidMgt::~UuidMgt() = default;

int UuidMgt::operator==(const UuidMgt& other) const {
  return uuidEqual(uuid_, other.uuid_) ? 1 : 0;
}

int UuidMgt::operator!=(const UuidMgt& other) const { return (*this == other) != 0 ? 0 : 1; }

void UuidMgt::init() {
  uuid_ = nilUuid();
  status_ = 0;
  resolveCreator();
}

UuidMgt& UuidMgt::create() {
  const port::UuidCreateFn fn = gCreator.load(std::memory_order_acquire);
  if (fn != nullptr && fn(&uuid_) == port::kUuidOk) {
    status_ = 0;
    return *this;
  }
  status_ = -1;
  uuid_ = nilUuid();
  return *this;
}

UuidMgt& UuidMgt::reset(int flag) {
  if (flag != 0) {
    return create();
  }
  uuid_ = nilUuid();
  return *this;
}

UuidMgt& UuidMgt::parse(const char* text) {
  status_ = -1;
  if (isUuidText(text) == 0) {
    return *this;
  }
  const char* standard = text;
  char withHyphens[kUuidStringLength + 1];
  if (std::strchr(text, '-') == nullptr) {
    // Groups of 8, 4, 4, 4 and 12 digits.
    std::memcpy(withHyphens, text, 8);
    withHyphens[8] = '-';
    std::memcpy(withHyphens + 9, text + 8, 4);
    withHyphens[13] = '-';
    std::memcpy(withHyphens + 14, text + 12, 4);
    withHyphens[18] = '-';
    std::memcpy(withHyphens + 19, text + 16, 4);
    withHyphens[23] = '-';
    std::memcpy(withHyphens + 24, text + 20, 12);
    withHyphens[kUuidStringLength] = '\0';
    standard = withHyphens;
  }
  if (uuidFromString(standard, uuid_)) {
    status_ = 0;
  }
  return *this;
}

void UuidMgt::fromGid(const unsigned char* gid) {
  uuid_ = uuidFromGid(gid);
  // The value goes once through its standard text and back, the check a
  // platform conversion would make. Every 16-byte value passes.
  char text[kUuidStringLength + 1];
  uuidToString(uuid_, text);
  status_ = uuidFromString(text, uuid_) ? 0 : -1;
  if (status_ != 0) {
    uuid_ = nilUuid();
  }
}

void UuidMgt::toGid(unsigned char* out) {
  if (uuidIsNil(uuid_)) {
    create();
  }
  uuidToGid(uuid_, out);
}

void UuidMgt::toText(UuidText& out) {
  unsigned char gid[kGidBytes];
  toGid(gid);
  gidToText(gid, out);
}

MString UuidMgt::toText() {
  UuidText text;
  toText(text);
  return MString(text.chars);
}

int isUuidText(const char* text) {
  if (text == nullptr) {
    return 0;
  }
  const std::size_t n = std::strlen(text);
  const bool hyphen = std::strchr(text, '-') != nullptr;
  return n == (hyphen ? kUuidStringLength : static_cast<std::size_t>(kUuidTextLength)) ? 1 : 0;
}

void gidToText(const unsigned char* gid, UuidText& out) {
  writeHex(gid, kGidBytes, out.chars);
  out.chars[kUuidTextLength] = '\0';
}

MString gidToText(const unsigned char* gid) {
  UuidText text;
  gidToText(gid, text);
  return MString(text.chars);
}

std::int32_t gidHash(const unsigned char* gid) {
  // 8388593 (0x7FFFF1) keeps (h mod 8388593) * 256 + 255 below 2^31.
  constexpr std::uint32_t kModulus = 8388593u;
  std::uint32_t h = 0;
  for (std::size_t i = 0; i < kGidBytes; ++i) {
    h = (h % kModulus) * 256u + gid[i];
  }
  return static_cast<std::int32_t>(h & 0x7FFFFFFFu);
}

namespace uuid_internal {

port::UuidCreateFn creator() { return gCreator.load(std::memory_order_acquire); }

void setCreator(port::UuidCreateFn fn) { gCreator.store(fn, std::memory_order_release); }

}  // namespace uuid_internal

}  // namespace qel
