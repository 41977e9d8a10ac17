// The suffix chain: particles, auxiliary verbs and other bound endings of the suffix
// dictionary matched one after another behind a word, each checked against the forms the text
// before it stands in, each adding an edge for the word plus the suffixes so far.
//
// `ana_suffix_chain` (ime/ana.h) takes the head word from `curentry` (null for katakana words,
// numerals and run starts) and `wstart`; it allocates nothing and never makes an edge of 32
// bytes or more.
#pragma once
#include "ime/ana.h"
