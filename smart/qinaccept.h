// Accepting the completion popup's current candidate.
#pragma once

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Inserts the candidate on the list view's current line into the view the candidates were
// built for (the word-part dialog's view while it runs), in place of the word typed so far;
// with_ruby writes the candidate's reading as ruby in the text type's notation. The receiving
// view, or null when nothing was done.
HVIEW qin_accept(HVIEW listview, int with_ruby);
