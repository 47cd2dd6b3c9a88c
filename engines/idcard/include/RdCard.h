/* The identity card reader library's C interface. The program loads libRdCard.so from
 * its own folder for each read cycle and drives the reader through its one command
 * entry, UCommand1. A maker's library with the same export can take this library's
 * place.
 *
 * Every command carries two fixed values that the library checks; the program keeps
 * them as settings whose defaults are RDCARD_DEFAULT_FIXED1 and RDCARD_DEFAULT_FIXED2.
 *
 *   command              parameter0   parameter1          parameter2
 *   RDCARD_CMD_OPEN      -> 0         -> fixed value 1    -> fixed value 2 (int32_t)
 *   RDCARD_CMD_FIND      -> 0         -> fixed value 1    -> fixed value 2 (int32_t)
 *   RDCARD_CMD_READ      -> 0         -> fixed value 1    the file prefix: an absolute,
 *                                                          NUL-terminated UTF-8 path prefix
 *
 * RDCARD_CMD_OPEN succeeds when the reader is ready, RDCARD_CMD_FIND when a card lies
 * on it, and RDCARD_CMD_READ when the card has been read and the four files prefix +
 * RDCARD_FILE_TEXT, RDCARD_FILE_PHOTO, RDCARD_FILE_WLT and RDCARD_FILE_EXTRA have been
 * written (mode 0600, each complete or absent). Success is RDCARD_OK; every other
 * result is a failure.
 *
 * The text file is UTF-16 little-endian in fixed-width fields, padded with spaces:
 * name 15 characters, sex code 1, nation code 2, birth date 8 (YYYYMMDD), address 35,
 * ID number 18, issuing authority 15, validity start 8, validity end 8.
 *
 * This library implements no reader protocol: it takes cards from a feed folder named
 * by the environment variable RDCARD_FEED_ENV. The reader is ready when that folder
 * exists; a card lies on it when the folder holds one, either as a subfolder holding
 * the card's files (wz.txt, zp.bmp, pic.wlt, wx.txt) or as a set of files named by a
 * common prefix and those names. Names starting with "." are not cards. A read takes
 * the card off the feed. UCommand1 may be called from any thread.
 */
#ifndef RDCARD_H
#define RDCARD_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define RDCARD_EXPORT __attribute__((visibility("default")))
#else
#define RDCARD_EXPORT
#endif

#define RDCARD_OK 62171

/* Failures of this library; any result other than RDCARD_OK is a failure. */
#define RDCARD_ERR_PARAMETER 1 /* a null pointer, an unknown command or a bad prefix */
#define RDCARD_ERR_FIXED_VALUE 2 /* the fixed values are not the library's */
#define RDCARD_ERR_NO_READER 3 /* the feed folder does not exist */
#define RDCARD_ERR_NO_CARD 4 /* no card lies on the reader */
#define RDCARD_ERR_WRITE 5 /* the card could not be taken or its files written */
#define RDCARD_ERR_UNREADABLE_CARD 6 /* the card lying first could not be read; it has been
                                       set aside, and the next read takes the card behind it */

#define RDCARD_CMD_OPEN 0x41
#define RDCARD_CMD_FIND 0x43
#define RDCARD_CMD_READ 0x44

#define RDCARD_DEFAULT_FIXED1 8101
#define RDCARD_DEFAULT_FIXED2 9102

#define RDCARD_FILE_TEXT "wz.txt"
#define RDCARD_FILE_PHOTO "zp.bmp"
#define RDCARD_FILE_WLT "pic.wlt"
#define RDCARD_FILE_EXTRA "wx.txt"

#define RDCARD_FEED_ENV "TERVIO_CARD_FEED"

RDCARD_EXPORT int32_t UCommand1(uint8_t *command, int32_t *parameter0, int32_t *parameter1, void *parameter2);

#ifdef __cplusplus
}
#endif

#endif /* RDCARD_H */
