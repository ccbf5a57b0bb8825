#pragma once
// The model-file formats, byte by byte: the current format "KVR0" (TSave,
// TLoad) and the older "TPF0" (TSaver, TLoader). This header is where both
// are written down; the writers and readers name every tag, record kind and
// limit by the constants declared here, and format_test.cpp checks a saved
// file against the tables below.
//
// 1. Tagged values
//
// Apart from the 4-byte signature at offset 0, a model file is a sequence of
// tagged values: one tag byte, then what the tag says. All numbers are
// little-endian. The tags are TValueType (core/model/valueio.h), which the
// elements' own record hooks use without depending on this library.
//
//   Tag  Name           Followed by
//   ---  -------------  --------------------------------------------------
//    0   vaNull         nothing; ends the innermost open list
//    1   vaList         values up to the matching vaNull; lists nest
//    2   vaInt8         1 byte, signed
//    3   vaInt16        2 bytes, signed
//    4   vaInt32        4 bytes, signed
//    5   vaExtended     10 bytes: an 80-bit float (section 4)
//    6   vaString       1 byte length n (0..255), n bytes of 8-bit text
//   12   vaLString      4-byte signed length n, n bytes of 8-bit text
//   18   vaWString      4-byte signed count n, n UTF-16 code units (2n bytes)
//   19   vaInt64        8 bytes, signed (read as a float only)
//   20   vaUTF8String   4-byte signed length n, n bytes of UTF-8
//   21   vaDouble       8 bytes, an IEEE double (read as a float only)
//
// 8-bit text is Latin-1 when every byte is below 0x80 and code page 1250
// otherwise. A negative length is damage ("Invalid property value"); so is
// any other tag where a value is expected.
//
// The writer (TTaggedWriter) picks the shortest encoding:
//   integer   vaInt8 for -128..127, vaInt16 for -32768..32767, else vaInt32
//   float     always vaExtended
//   text      non-empty and 7-bit: vaString up to 255 bytes, else vaLString;
//             otherwise vaUTF8String when its UTF-8 form is shorter than two
//             bytes per character, else vaWString (so the empty text is
//             vaWString with count 0)
//   character a text of exactly one character
// The reader (TTaggedReader) takes an integer from tags 2-4, a float from
// tags 2-5, 19 and 21, a text from tags 6, 12, 18 and 20, and can skip any
// value of the table, whole lists included.
//
// 2. The current format, "KVR0"
//
//   Offset  Size  Value
//   ------  ----  ---------------------------------------------------------
//        0     4  signature "KVR0", no tag
//        4     9  vaString "G KAVRA" (06 07 ...)      producer
//       13    10  vaString "4.0 BETA" (06 08 ...)     version
//       23     v  text: the comment, "No comment" when none
//      ...     1  vaList: the record list
//      ...     v  records (below), in the order they were written
//      ...     1  vaNull: end of the record list, the last byte of the file
//
// A reader reads the three header texts and ignores them. A saver without
// an input writes the single byte vaNull and nothing else; such a file does
// not load.
//
// A record list holds two kinds of record, told apart by the first integer:
//
//   Class record: integer -1 (kClassRecord)
//     text      class name
//     integer   class index (the writer's count of classes so far; a reader
//               uses the record's position among the class records instead)
//     vaList    for every published property of the class, in property
//               order: text name, integer type kind (TTypeKind ordinal);
//               tkUString is written as tkLString (10) and tkWChar as
//               tkChar (2), the kinds older readers know; a reader takes
//               tkChar back as tkWChar
//     vaNull
//
//   Element record: integer class index >= 0
//     integer   element number: the record's position among all element
//               records of the file, nested ones included, counted from 0
//               (readers use the position, not the number)
//     vaList    property values: pairs of integer property index (position
//               in the class record's property list) and value, in
//               property order, for every stored, readable and writable
//               property of a written kind:
//                 integer, enumeration, set  integer; 0 is not written
//                 char, wide char            text of one character
//                 float                      float, always written
//                 text kinds                 text; the empty text is not
//                                            written
//                 element reference          a reference (below); none is
//                                            not written
//     vaNull
//     integer   kNoChildren (0): the element lists no children, or
//               kChildList (1), then vaList, the element numbers of its
//               children in list order, vaNull
//
// The class record of a class comes before its first element record. The
// elements of the tree are written children first, so a parent's child list
// names records already read; an element listed by several parents is
// written once. The root is therefore the last element record of the top
// list but one: after it comes the end marker, an element record of class
// TYouShallNotPass with no properties and no children (preceded by its class
// record if new), unless the saver's NoGandalf is set. A reader drops the
// end marker and takes the last element record before it as the root.
//
// A reference (the value of an element-reference property) is an integer:
//   n >= 0           the element number of an element written earlier. A
//                    reference to an element of the tree not written yet (an
//                    ancestor) carries the tree's visit mark instead, which
//                    names no complete record: the reader reports it and
//                    leaves the property unset
//   -1 (kRefNone)    no element (written when the property could not be read)
//   -2 (kRefInPlace) followed by a nested record list (vaList, records,
//                    vaNull) holding the referred element outside the tree
//                    and its subtree; the list's last element record is the
//                    element. Nested records take element numbers from the
//                    same count. Each later reference writes it in place
//                    again, so a reader makes one copy per reference.
// Element numbers are given anew for each file: whatever number an element
// outside the tree kept from an earlier file (or a sorted list, or a walk's
// mark in its ID), a reference to it is written in place, never as a number.
//
// 3. The older format, "TPF0"
//
//   Offset  Size  Value
//   ------  ----  ---------------------------------------------------------
//        0     4  signature "TPF0", no tag
//        4     1  vaList
//        5     v  one record per element, children first
//      ...     1  vaNull, the last byte of the file
//
// A record is written by the element's own Save hook and read by its Load
// hook, a class appending its fields after those of its base:
//   TElement     text class name, integer element number (as in KVR0)
//   TEntity      then vaList, the numbers of its children, vaNull; a
//                negative number adds no child
//   TNameElement then text name
//   TNameEntity  the TEntity fields, then text name
// The root is the last record; there is no end marker. A child number that
// is not the number of an earlier record is damage. A reference that a hook
// writes (TElement::SaveElement) is the element number of a record written
// earlier in the same file, or -1 (none): the format cannot hold an element
// outside the tree, nor one written later; a reader answers none for a
// negative number and takes a number past the records read as damage.
//
// 4. The 80-bit float (vaExtended)
//
//   Bytes  Field
//   -----  ------------------------------------------------------------
//   0..7   significand, 64 bits, with its explicit integer bit (bit 63)
//   8..9   bits 0-14: exponent biased by 16383; bit 15: sign
//
// Exponent 0x7FFF with a zero fraction is an infinity, with any other
// fraction a NaN. EncodeExtended/DecodeExtended convert bit by bit, without
// the host's long double: every double is written exactly (a NaN stays a
// quiet NaN, a subnormal double becomes a normal extended value); a read
// value is rounded to the nearest double, ties to even, too large gives an
// infinity and too small a subnormal or zero.
//
// 5. Limits
//
// A file the writers produce is always one the readers accept, and a damaged
// or hostile file cannot drive the reader (or whoever frees what it built)
// into unbounded recursion. A writer raises rather than exceed them; a
// reader raises EReadError.
#include "core/model/valueio.h"

// Element records written in place inside each other (kRefInPlace).
constexpr int kModelMaxNesting = 100;
// Levels of a tree of child lists.
constexpr int kModelMaxDepth = 1000;
// Element records a KVR0 reader abandons (reports and skips) before it takes
// the file as damaged beyond use.
constexpr int kModelMaxAbandoned = 100;

// ---- signatures (section 2, 3) ----
constexpr char kKvrSignature[] = "KVR0";
constexpr char kTpfSignature[] = "TPF0";
constexpr int kSignatureSize = 4;

// ---- the KVR0 header texts (section 2) ----
constexpr char kKvrProducer[] = "G KAVRA";
constexpr char kKvrVersion[] = "4.0 BETA";
constexpr char kKvrNoComment[] = "No comment";
constexpr int kKvrHeaderTexts = 3;

// ---- record kinds and fields (section 2) ----
constexpr qint32 kClassRecord = -1;  // first integer of a class record
constexpr qint32 kNoChildren = 0;    // children field: no child list follows
constexpr qint32 kChildList = 1;     // children field: a child list follows
constexpr qint32 kRefNone = -1;      // reference to no element
constexpr qint32 kRefInPlace = -2;   // reference followed by a nested record list

// ---- value encodings (section 1, 4) ----
constexpr int kShortStringMax = 255;  // longest text of a vaString
constexpr int kExtendedSize = 10;
constexpr int kExtendedBias = 16383;
constexpr int kExtendedExpAllOnes = 0x7FFF;

// The tag numbers of the table in section 1.
static_assert(vaNull == 0 && vaList == 1 && vaInt8 == 2 && vaInt16 == 3 && vaInt32 == 4 && vaExtended == 5
    && vaString == 6 && vaLString == 12 && vaWString == 18 && vaInt64 == 19 && vaUTF8String == 20
    && vaDouble == 21);
