#include "db/links.h"

#include <cstdio>

static Record_number current_record(const Index &index) {
  return records_key_number(reinterpret_cast<const unsigned char *>(index.entry));
}

static int32_t current_number(const Index &index) {
  return records_key_number(reinterpret_cast<const unsigned char *>(index.key));
}

Record_number link_product_manufacturer(Index &manuf3, int32_t manuf_code) {
  return manuf3.find(manuf_code) == 0 ? manuf3.get(INDEX_CURRENT, 1) : -1;
}

Link_run link_products_run(Index &prod1, int32_t code) {
  if (code == 0 || prod1.count == 0)
    return {0, 0};
  char prefix[16];
  snprintf(prefix, sizeof prefix, "%6ld", static_cast<long>(code));
  Index_position first = index_first_from(prod1, prefix);
  long found = 0;
  // A code wider than six columns reads as another one: it has no run.
  if (records_key_prod1_code(prod1.key, &found) == -1 || found != code)
    return {first, 0};
  return {first, index_first_above(prod1, prefix) - first};
}

std::vector<Record_number> link_manufacturer_products(Index &prod1, int32_t code) {
  std::vector<Record_number> records;
  Link_run run = link_products_run(prod1, code);
  for (Index_position p = run.first; p < run.first + run.count; p++)
    records.push_back(prod1.pos_set(p));
  return records;
}

// The first position whose number key is above number (above set) or not
// below it; count when there is none. An entry that cannot be read counts as
// below, so the halving ends.
static Index_position number_bound(Index &index, int32_t number, bool above) {
  Index_position low = 0, high = index.count;
  while (low < high) {
    Index_position middle = low + (high - low) / 2;
    index.pos_set(middle);
    bool before = index.position != middle || current_number(index) < number ||
                  (above && current_number(index) == number);
    if (before)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

Link_run link_phones_run(Index &phone1, int32_t code) {
  if (phone1.count == 0)
    return {0, 0};
  Index_position first = number_bound(phone1, code, false);
  return {first, number_bound(phone1, code, true) - first};
}

std::vector<Record_number> link_manufacturer_phones(Index &phone1, int32_t code) {
  std::vector<Record_number> records;
  Link_run run = link_phones_run(phone1, code);
  for (Index_position p = run.first; p < run.first + run.count; p++)
    records.push_back(phone1.pos_set(p));
  return records;
}

bool link_has_phones(Index &phone1, int32_t code) { return phone1.find(code) == 0; }

// Stands index on the first of the entries whose key equals the current one
// (a find may stand anywhere in a run of equal keys), found by halving over
// the entries before it, so a run of millions costs a few dozen reads. An
// entry that cannot be read counts as before the run.
static void back_to_run_start(Index &index) {
  const unsigned char *key = reinterpret_cast<const unsigned char *>(index.key);
  std::vector<unsigned char> run_key(key, key + index.key_size + 1);
  int32_t low = 0, high = index.position;
  while (low < high) {
    Index_position middle = low + (high - low) / 2;
    index.pos_set(middle);
    if (index.position == middle &&
        records_key_compare_text(run_key.data(), key, index.key_size + 1) == 0)
      high = middle;
    else
      low = middle + 1;
  }
  index.pos_set(high);
}

int16_t link_locate(Index &index, const char *name, Record_number record, Link_stop stop) {
  if (index.count == 0)
    return -1;
  Index_position before = index.position;
  index.find(name);
  back_to_run_start(index);
  for (int32_t steps = 1; current_record(index) != record; steps++) {
    bool stopped =
        stop != nullptr && steps % LINK_POLL_STEPS == 0 && stop(index.position, index.count);
    if (stopped || !index_step(index, INDEX_NEXT)) {
      index.pos_set(before);
      return stopped ? LINK_STOPPED : -1;
    }
  }
  return 0;
}
