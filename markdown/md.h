// Markdown.
#pragma once

struct MDSTATE;

// Frees a text's Markdown state and its buffer; null is ignored.
void md_state_free(MDSTATE* state);
