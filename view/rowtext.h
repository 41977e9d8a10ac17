// The text a row lies in. The rows of a multi-document outline list (the frame Explorer) lie in
// the documents it lists, named by each row's extra, while the list's own text is empty; the
// renderer and the caret read the view's text, so ROWTEXT lends them the row's for one row's work.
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
