#include "lib/rail.h"

#include <algorithm>
#include <cstring>

#include "lib/cell.h"
#include "lib/list.h"

static const char signature[4] = {'R', 'A', 'I', 'L'};
static const char list_signature[4] = {'R', 'L', 'S', 'T'};

static Rail_list_extra *owner_of(Rail *rail) {
  return static_cast<Rail_list_extra *>(list_extra(rail->list));
}

static int tell_owner(Rail *rail, Rail *shown, Rail *hidden) {
  Rail_list_extra *extra = owner_of(rail);
  if (extra == nullptr || extra->function == nullptr)
    return -1;
  return extra->function(extra->owner, shown, hidden) == -1 ? -1 : 0;
}

static uint8_t *cells_of(Rail *rail) { return reinterpret_cast<uint8_t *>(rail + 1); }

// Rail lists

List *rail_list_create(void *owner, Rail_owner_function function, int foreground, int background) {
  if (function == nullptr)
    return nullptr;
  List *list = list_create(nullptr, sizeof(Rail_list_extra));
  if (list == nullptr)
    return nullptr;
  auto *extra = static_cast<Rail_list_extra *>(list_extra(list));
  std::memcpy(extra->signature, list_signature, 4);
  extra->owner = owner;
  extra->function = function;
  extra->foreground = static_cast<uint8_t>(foreground & 0x0F);
  extra->background = static_cast<uint8_t>(background & 0x0F);
  return list;
}

int rail_list_kill(List *list) {
  if (list_validate(list) != 0)
    return -1;
  while (void *rail = list_head(list)) {
    // A node whose rail no longer validates cannot remove itself; take it
    // off directly so the loop always ends.
    if (rail_remove(static_cast<Rail *>(rail)) != 0)
      list_delete(list, rail);
  }
  return list_kill(list);
}

// Rails

int rail_validate(const Rail *rail) {
  if (rail == nullptr || std::memcmp(rail->signature, signature, 4) != 0)
    return -1;
  return 0;
}

uint8_t *rail_cells(Rail *rail) { return rail_validate(rail) == 0 ? cells_of(rail) : nullptr; }

Rail *rail_add(List *list, int length) {
  auto *extra = static_cast<Rail_list_extra *>(
      list_extra_signed(list, list_signature, sizeof(Rail_list_extra)));
  if (extra == nullptr || length < 1 || length > RAIL_MAX_LENGTH)
    return nullptr;
  auto *rail = static_cast<Rail *>(
      list_append(list, nullptr, sizeof(Rail) + CELL_BYTES * static_cast<size_t>(length)));
  if (rail == nullptr)
    return nullptr;
  std::memcpy(rail->signature, signature, 4);
  rail->list = list;
  rail->length = static_cast<int16_t>(length);
  const uint8_t blank[CELL_BYTES] = {
      ' ', static_cast<uint8_t>(extra->background << 4 | extra->foreground)};
  cell_put_cell(cells_of(rail), blank, static_cast<uint16_t>(length));
  return rail;
}

// Detaching through each head's own detach function lets a scroll bar take
// its gage and darts along; a head that stays put is taken off directly, so
// a faulty detach function cannot hang the loop.
static void detach_all(Rail *rail) {
  while (void *head = list_head(rail->attachments)) {
    auto *attachment = static_cast<Rail_attachment *>(head);
    if (attachment->detach != nullptr)
      attachment->detach(attachment);
    if (list_head(rail->attachments) == head)
      rail_detach(rail, head);
  }
  list_kill(rail->attachments);
  rail->attachments = nullptr;
}

static int delete_rail(Rail *rail) {
  std::memset(rail->signature, 0, sizeof rail->signature);
  return list_delete(rail->list, rail);
}

int rail_remove(Rail *rail) {
  if (rail_validate(rail) != 0)
    return -1;
  if (rail->attachments != nullptr)
    detach_all(rail);
  return delete_rail(rail);
}

// Showing and placing

int rail_paint(Rail *rail, int show) {
  if (rail_validate(rail) != 0)
    return -1;
  if (show != 0) {
    rail->flags |= RAIL_SHOWN;
    return tell_owner(rail, rail, nullptr);
  }
  rail->flags &= static_cast<uint8_t>(~RAIL_SHOWN);
  return tell_owner(rail, nullptr, rail);
}

int rail_move(Rail *rail, int inset, int offset, int alignment, int orientation) {
  if (rail_validate(rail) != 0)
    return -1;
  Rail before = *rail;
  rail->inset = static_cast<int8_t>(inset);
  rail->offset = static_cast<int8_t>(offset);
  rail->alignment = static_cast<uint8_t>(alignment);
  rail->orientation = static_cast<uint8_t>(orientation);
  if ((rail->flags & RAIL_SHOWN) == 0)
    return 0;
  return tell_owner(rail, rail, &before);
}

// A successor rail at the list's tail with every field of the old one and
// its attachment list; its cells are blank. Until succeed() or discard() the
// two share the attachment list.
static Rail *successor(Rail *rail, int length) {
  if (rail_validate(rail) != 0 || length < 1 || length > RAIL_MAX_LENGTH || length == rail->length)
    return nullptr;
  Rail *next = rail_add(rail->list, length);
  if (next == nullptr)
    return nullptr;
  next->attachments = rail->attachments;
  next->inset = rail->inset;
  next->offset = rail->offset;
  next->alignment = rail->alignment;
  next->orientation = rail->orientation;
  next->flags = rail->flags;
  return next;
}

static void discard(Rail *next) {
  next->attachments = nullptr;
  delete_rail(next);
}

static Rail *succeed(Rail *old, Rail *next) {
  for (void *item = list_head(next->attachments); item != nullptr;
       item = list_next(next->attachments))
    static_cast<Rail_attachment *>(item)->rail = next;
  old->attachments = nullptr;
  delete_rail(old);
  return next;
}

Rail *rail_resize(Rail *rail, int length) {
  Rail *next = successor(rail, length);
  if (next == nullptr)
    return nullptr;
  cell_put_buffer(cells_of(next), cells_of(rail),
                  static_cast<uint16_t>(std::min(rail->length, next->length)));
  if ((rail->flags & RAIL_SHOWN) != 0) {
    // The old rail steps aside while the owner redraws, so the line shows
    // the new rail alone rather than the old one's cells beyond its end.
    rail->flags &= static_cast<uint8_t>(~RAIL_SHOWN);
    if (tell_owner(rail, next, rail) != 0) {
      rail->flags |= RAIL_SHOWN;
      discard(next);
      return nullptr;
    }
  }
  return succeed(rail, next);
}

Rail *rail_renew(Rail *rail, int length) {
  Rail *next = successor(rail, length);
  return next == nullptr ? nullptr : succeed(rail, next);
}

int rail_place(const Rail *rail, int count, int *position, int *shown) {
  if (rail_validate(rail) != 0 || count < 0 || position == nullptr || shown == nullptr)
    return -1;
  // A negative inset would put cells before the line's first cell.
  const int inset = std::max<int>(rail->inset, 0);
  const int avail = std::max(count - 2 * inset, 0);
  const int n = std::min<int>(rail->length, avail);
  int pos = inset;
  if ((rail->alignment & RAIL_CENTRE) != 0)
    pos += avail / 2 - n / 2;
  else if ((rail->alignment & RAIL_END) != 0)
    pos += avail - n;
  pos += rail->offset;
  if (pos < inset)
    pos = inset;
  else if (pos + n > count - inset)
    pos = count - inset - n;
  *position = std::clamp(pos, 0, count - n);
  *shown = n;
  return 0;
}

// Attachments

void *rail_attach(Rail *rail, size_t size) {
  if (rail_validate(rail) != 0 || size < sizeof(Rail_attachment))
    return nullptr;
  if (rail->attachments == nullptr) {
    rail->attachments = list_create(nullptr, 0);
    if (rail->attachments == nullptr)
      return nullptr;
  }
  return list_append(rail->attachments, nullptr, size);
}

int rail_detach(Rail *rail, void *attachment) {
  if (rail_validate(rail) != 0 || attachment == nullptr)
    return -1;
  return list_delete(rail->attachments, attachment);
}
