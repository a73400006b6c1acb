/*
 * Turns raw file bytes into records whose texts end inside their fields, and builds, compares and
 * decodes index keys. Reading passes through records_terminate before a record is handed back, and
 * the prod1 key reuses the plain text key for its name part, so both are upper-cased and filled
 * alike. Nothing is kept between calls: all work is done in the caller's buffers.
 */
#include "db/records.h"

#include <cstdio>
#include <cstring>

void records_terminate(const Column_table &table, void *record) {
  auto *bytes = static_cast<char *>(record);
  for (size_t c = 0; c < table.column_count; c++) {
    const Column &column = table.columns[c];
    if (column.kind == Column_kind::text || column.kind == Column_kind::type)
      bytes[column.offset + column.size - 1] = '\0';
  }
}

int16_t records_read(const Column_table &table, Dfile &file, Record_number n, void *record) {
  memset(record, 0, table.record_size);
  if (file.record_size != static_cast<int32_t>(table.record_size) || file.read(n, record) == -1) {
    // Wipes whatever a failed read may have left, so a caller never sees half a record.
    memset(record, 0, table.record_size);
    return -1;
  }
  records_terminate(table, record);
  return 0;
}

int records_key_compare_text(const unsigned char *a, const unsigned char *b, int32_t key_size) {
  for (int32_t i = 0; i < key_size; i++) {
    if (a[i] != b[i])
      return a[i] < b[i] ? -1 : 1;
    // Both bytes are NUL here, so whatever follows the terminator doesn't count.
    if (a[i] == 0)
      return 0;
  }
  return 0;
}

// The length first, then a loop without an early end, which the compiler
// makes into vector code: builders and check make millions of keys.
void records_key_make_text(unsigned char *key, int32_t key_size, const char *text) {
  size_t size = key_size > 0 ? static_cast<size_t>(key_size) : 0;
  // A text that fills the whole key gets no NUL after it.
  size_t length = strnlen(text, size);
  for (size_t i = 0; i < length; i++)
    key[i] = static_cast<unsigned char>(records_key_upper(text[i]));
  memset(key + length, 0, size - length);
}

int records_key_make_number(unsigned char *key, int32_t key_size, int32_t number) {
  if (key_size < 4)
    return -1;
  Le_int32 stored;
  stored = number;
  memcpy(key, stored.bytes, sizeof stored.bytes);
  memset(key + 4, 0, static_cast<size_t>(key_size - 4));
  return 0;
}

int records_key_make_prod1(unsigned char *key, int32_t key_size, int32_t manuf_code,
                           const char *name) {
  char prefix[16];
  int length = snprintf(prefix, sizeof prefix, "%6ld", static_cast<long>(manuf_code));
  // Code 42 gives four blanks and "42"; 1000000 prints seven characters and is refused, with key
  // still untouched.
  if (key_size < PROD1_CODE_COLUMNS || length != PROD1_CODE_COLUMNS)
    return -1;
  memcpy(key, prefix, PROD1_CODE_COLUMNS);
  records_key_make_text(key + PROD1_CODE_COLUMNS, key_size - PROD1_CODE_COLUMNS, name);
  return 0;
}

int records_key_prod1_code(const char *key, long *code) {
  // The copy stops the scan at column 6: code 42 before a name "3D" would otherwise read as 423.
  char prefix[PROD1_CODE_COLUMNS + 1] = {};
  strncpy(prefix, key, PROD1_CODE_COLUMNS);
  return sscanf(prefix, "%ld", code) == 1 ? 0 : -1;
}
