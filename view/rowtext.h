// The text a row lies in, and the words of a row that has none. The rows of a multi-document
// outline list (the frame Explorer) lie in the documents it lists, named by each row's extra,
// while the list's own text is empty; the renderer and the caret read the view's text, so
// ROWTEXT lends them the row's for one row's work.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DISPLINE;

// The row's document in a multi-document outline list, else the view's own text.
HTEXT view_row_text(HVIEW v, const DISPLINE* r);

// The view reads the row's text while the scope lives; nothing changes for any other view.
class ROWTEXT {
public:
    ROWTEXT(HVIEW v, const DISPLINE* r);
    ~ROWTEXT();
    ROWTEXT(const ROWTEXT&) = delete;
    ROWTEXT& operator=(const ROWTEXT&) = delete;

private:
    HVIEW v_ = nullptr;
    HTEXT saved_ = nullptr;
};

// An outline-list row of its own words (entry type 8) without a range of a document, as an
// index view's group line is: while the scope lives the view reads a text of those words and
// row() is the row over it; otherwise row() is the row given and nothing changes.
class OWNROW {
public:
    OWNROW(HVIEW v, const DISPLINE* r);
    ~OWNROW();
    OWNROW(const OWNROW&) = delete;
    OWNROW& operator=(const OWNROW&) = delete;
    const DISPLINE* row() const { return row_; }

private:
    HVIEW v_ = nullptr;
    HTEXT saved_ = nullptr, own_ = nullptr;
    const DISPLINE* row_ = nullptr;
    DISPLINE* copy_ = nullptr;
};
