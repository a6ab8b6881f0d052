#pragma once

// Identifiers of the resources that only the tests read; included by the resource scripts and by
// the tests. The system's own resources are addressed by the numbers the code gives.

// Strings.
#define QUARN_TEST_LONG_STRING 9001 // 300 characters: "0123456789" thirty times

// Text resources of type "XML".
#define QUARN_TEST_XML_UTF8 9001          // EF BB BF, then UTF-8
#define QUARN_TEST_XML_UTF16 9002         // FF FE, then UTF-16LE
#define QUARN_TEST_XML_ANSI 9003          // Windows-1252 without a mark
#define QUARN_TEST_BYTES_UTF8_AB 9004     // EF BB BF 61 62
#define QUARN_TEST_BYTES_UTF16_A 9005     // FF FE 61 00
#define QUARN_TEST_BYTES_PLAIN_AB 9006    // 61 62
#define QUARN_TEST_BYTES_MARK_ONLY 9007   // FF FE
#define QUARN_TEST_BYTES_ZERO_INSIDE 9008 // EF BB BF 61 62 00 63 64

// Raw data (RT_RCDATA) for extraction: the bytes 0 to 255 three times, 00 00 and "end".
#define QUARN_TEST_PAYLOAD 9010
#define QUARN_TEST_PAYLOAD_SIZE 773

// Bitmaps (16 x 16, RT_BITMAP).
#define QUARN_TEST_BITMAP_4_USED_6 9020         // 4 bits per pixel, colours-used 6
#define QUARN_TEST_BITMAP_16_FIELDS 9021        // 16 bits, 5-6-5 colour masks after a 40-byte header
#define QUARN_TEST_BITMAP_32_V5 9022            // 32 bits, 124-byte header holding the colour masks
#define QUARN_TEST_BITMAP_TRUNCATED 9023        // 24 bits, half of the pixels missing
#define QUARN_TEST_BITMAP_OVERSIZED_HEADER 9024 // a header size beyond the bitmap's end

// Toolkit layouts (type "XML").
#define QUARN_TEST_UIKIT_LAYOUT 9040 // a window with a font, a default list and a container
// Layouts of the containers and the dialog builder: 9060 to 9079.
#define QUARN_TEST_UIKIT_INCLUDED 9060      // two controls, included by the next ones
#define QUARN_TEST_UIKIT_INCLUDE_COUNT 9061 // a vertical layout including 9060 three times
#define QUARN_TEST_UIKIT_INCLUDE_NESTED 9062 // includes 9061
#define QUARN_TEST_UIKIT_INCLUDE_SELF 9063  // includes itself
#define QUARN_TEST_UIKIT_INCLUDE_MISSING 9064 // includes a layout that does not exist
#define QUARN_TEST_UIKIT_INCLUDE_CYCLE_A 9065 // includes 9066, which includes 9065 again
#define QUARN_TEST_UIKIT_INCLUDE_CYCLE_B 9066
#define QUARN_TEST_UIKIT_GALLERY 9070       // the toolkit gallery window
// Layouts of the simple controls: 9200 to 9229.
#define QUARN_TEST_UIKIT_CONTROLS_GALLERY 9200 // the simple controls in their states, part of the gallery
// Layouts of the edits: 9230 to 9259.
#define QUARN_TEST_UIKIT_GALLERY_EDITS 9230 // the gallery's row of edits, included by 9070
// Layouts of the lists and combo boxes: 9260 to 9289.
#define QUARN_TEST_UIKIT_GALLERY_LISTS 9260     // the gallery's row of a list and two combo boxes
#define QUARN_TEST_UIKIT_GALLERY_LIST_ROWS 9261 // twelve rows, included 25 times by the list

// Skin images (type "QXIMGRES") of the render-engine tests; the others are addressed by name.
#define QUARN_TEST_SKIN_ONE 9101 // 1 x 1, green
