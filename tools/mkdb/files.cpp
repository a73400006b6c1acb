/*
 * Builds the index keys of a catalogue, orders them, and words the path and error messages for its
 * files. Each row of index_layouts ties an index to its data file, key order, widths and the
 * function that makes a key from a raw record, so code walking the table needs no case per index.
 * Keys compare correctly only under the order given in their own row.
 */
#include "tools/mkdb/files.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>

#include "db/dfile.h"

#include "tools/mkdb/catalogue.h"

void (*catalogue_commit_step)(const char *step) = nullptr;

namespace {

void manuf1_key(const unsigned char *r, unsigned char *key, int32_t size) {
  records_key_make_text(key, size, as<Manuf_record>(r).name);
}
void manuf2_key(const unsigned char *r, unsigned char *key, int32_t size) {
  records_key_make_text(key, size, as<Manuf_record>(r).company_type);
}
void manuf3_key(const unsigned char *r, unsigned char *key, int32_t size) {
  records_key_make_number(key, size, as<Manuf_record>(r).code);
}
// "%6ld" of the code, written out here for the codes a catalogue holds.
void prod1_key(const unsigned char *r, unsigned char *key, int32_t size) {
  const Product_record &p = as<Product_record>(r);
  int32_t code = p.manuf_code;
  // Only a code from 0 to MANUF_CODE_MAX, with room for all its columns, takes the short path
  // below.
  if (code < 0 || code > MANUF_CODE_MAX || size < PROD1_CODE_COLUMNS) {
    // This function returns nothing, so a refused key becomes all zeros rather than keeping the
    // buffer's old bytes.
    if (records_key_make_prod1(key, size, code, p.name) < 0)
      memset(key, 0, static_cast<size_t>(size));
    return;
  }
  int at = PROD1_CODE_COLUMNS;
  // Digits are written from the right, and testing last lets code 0 still give one digit. In six
  // columns, 42 puts 2 at 5 and 4 at 4, leaving at = 4 blanks to fill in front.
  do {
    key[--at] = static_cast<unsigned char>('0' + code % 10);
    code /= 10;
  } while (code > 0);
  memset(key, ' ', static_cast<size_t>(at));
  records_key_make_text(key + PROD1_CODE_COLUMNS, size - PROD1_CODE_COLUMNS, p.name);
}
void prod2_key(const unsigned char *r, unsigned char *key, int32_t size) {
  records_key_make_text(key, size, as<Product_record>(r).name);
}
void phone1_key(const unsigned char *r, unsigned char *key, int32_t size) {
  records_key_make_number(key, size, phone_manuf_code(as<Phone_record>(r)));
}

constexpr int32_t NAME_WIDTH = sizeof(Manuf_record::name) - 1;
constexpr int32_t TYPE_WIDTH = sizeof(Manuf_record::company_type) - 1;
constexpr int32_t PRODUCT_WIDTH = sizeof(Product_record::name) - 1;
constexpr int32_t ALL = INDEX_KEY_SIZE_MAX;

} // namespace

// phone1's key is where a phone's code comes from, so it matches by itself.
const Index_layout index_layouts[INDEX_COUNT] = {
    {files_name(DATA_COUNT + 0), MANUFS, Order::text, NAME_WIDTH, 1, ALL, manuf1_key},
    {files_name(DATA_COUNT + 1), MANUFS, Order::text, TYPE_WIDTH, 1, ALL, manuf2_key, true},
    {files_name(DATA_COUNT + 2), MANUFS, Order::number, 4, 4, ALL, manuf3_key},
    {files_name(DATA_COUNT + 3), PRODUCTS, Order::text, PROD1_CODE_COLUMNS + PRODUCT_WIDTH,
     PROD1_CODE_COLUMNS, PROD1_CODE_COLUMNS, prod1_key},
    {files_name(DATA_COUNT + 4), PRODUCTS, Order::text, PRODUCT_WIDTH, 1, ALL, prod2_key},
    {files_name(DATA_COUNT + PHONE1), PHONES, Order::number, 4, 4, 0, phone1_key},
};

bool files_is_catalogue(const std::string &name) {
  for (size_t i = 0; i < FILE_COUNT; i++)
    if (name == files_name(i))
      return true;
  return false;
}

// Uses the same byte form as a number key.
void files_put_int32(unsigned char *at, int32_t value) { records_key_make_number(at, 4, value); }

int files_compare_keys(Order order, const unsigned char *ka, const unsigned char *kb,
                       int32_t size) {
  if (order == Order::text)
    return records_key_compare_text(ka, kb, size);
  int32_t na = records_key_number(ka), nb = records_key_number(kb);
  // Comparing instead of subtracting avoids overflow when the two numbers lie far apart.
  return na < nb ? -1 : na > nb;
}

// Reads errno, so call it before anything else can change it.
std::string files_failure(const std::filesystem::path &path, const char *what) {
  return path.string() + ": error: cannot " + what + ": " + strerror(errno);
}

// The error number is passed in because looking up the file's kind could overwrite errno.
std::string files_open_problem(const std::filesystem::path &path, int error, const char *kinds) {
  const char *kind = file_kind_at(AT_FDCWD, path.c_str(), true);
  if (kind != nullptr && strcmp(kind, "a regular file") != 0)
    return path.string() + ": error: not a regular file (" + kind + "); " + kinds +
           " are read from regular files";
  return path.string() + ": error: cannot read it: " + strerror(error);
}

std::filesystem::path files_folder_path(const std::string &dir) {
  namespace fs = std::filesystem;
  // A current folder that was removed has no whole path: the name stays as
  // given, and whatever is done with it fails and says so.
  std::error_code error;
  fs::path path = fs::absolute(fs::path(dir), error);
  path = (error ? fs::path(dir) : path).lexically_normal();
  // A trailing slash leaves an empty last name: "/srv/cat/" becomes "/srv/cat".
  path = path.has_filename() ? path : path.parent_path();
  // Resolving links needs an existing folder; otherwise the normalized path is returned.
  fs::path real = fs::canonical(path, error);
  return error ? path : real;
}

void files_step_done(const char *step) {
  // The hook is null unless something sets it, and then steps pass unannounced.
  if (catalogue_commit_step != nullptr)
    catalogue_commit_step(step);
}
