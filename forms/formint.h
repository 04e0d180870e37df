// formint: what the form modules share among themselves (not for the application).
#pragma once

#include "forms/form.h"

// ---- Values and edit fields (formedit) -------------------------------------------
// A real truncated toward zero into 32 bits (saturated; NaN gives 0).
int32_t form_real_to_int32(double v);
// Stores v in an edit field by its type (I keeps the low 16 bits of the 32-bit
// truncation). Returns 0, storing nothing, for a type outside B D F I L S.
int form_store_real(FormItem *it, double v);
// The value of a numeric or boolean field as a real (fatal for other types).
double form_value_real(const FormItem *it);
// The field as shown when not typed into.
void form_display_text(const Form *f, const FormItem *it, char *buf, int size);
// The template the field uses while it is focused.
void form_active_template(const Form *f, const FormItem *it, char *out);
// -1 when text matches the template, else the index of the first rejected character.
int form_template_match(const char *tmpl, const char *text);
// Loads the edit record for the field: untouched, its value selected whole.
void form_edit_load(Form *f, FormItem *it);
void form_edit_draw(Form *f, FormItem *it, int highlighted, int typed);
// The room kept between a field's frame and its text, on either side: on a
// desktop a few pixels, so no character touches the frame; else one.
int form_edit_margin(const Form *f);
// Typing into the focused field (key, or the character ch when key is
// TK_KEY_CHAR): 1 accepted, 0 refused (the caller beeps).
int form_edit_type(Form *f, FormItem *it, int key, uint32_t ch = 0);
// Caret keys of the focused field (Left, Right, Home, End, with shift
// selecting; with control Left and Right go a word at a time); 0 when the key
// is left to the focus moves.
int form_edit_caret_key(Form *f, FormItem *it, int key, int shift, int control);
// A click in the focused field puts the caret at the character boundary
// nearest x (with shift the selection goes to it).
int form_edit_mouse(Form *f, FormItem *it, int x, int shift);
// The clipboard's side of a field: text typed in at the caret (0 when some
// character was refused), the selection (the shown value while untouched),
// cutting it, selecting all, and undoing (redo != 0: redoing) a change.
int form_edit_insert(Form *f, FormItem *it, const char *text);
int form_edit_selected(Form *f, FormItem *it, char *out, int size);
int form_edit_cut(Form *f, FormItem *it);
void form_edit_select_all(Form *f, FormItem *it);
int form_edit_undo(Form *f, FormItem *it, int redo);
// Makes the value from a text; tmpl nullptr skips the template check. Returns
// 1, or 0 with *error the index of the first rejected character.
int form_take_text(Form *f, FormItem *it, const char *text, const char *tmpl, int *error);
// The focused field's own keys (Enter, Escape, Space, Delete, typing; once
// typing has begun, Clear with control, Ctrl+Delete, deletes to the next word
// and Backspace with control back to the start of the word before).
int form_edit_key(Form *f, FormItem *it, int key, uint32_t ch = 0, int control = 0);

// ---- Runtime (formrun) --------------------------------------------------------------
FormItem *form_find(Form *f, int id, int *group, int *index);
int form_is_focusable(const FormItem *it);
FormItem *form_focused(Form *f);
// Sends an event to the callback (nothing once the form is closing). A result
// of 0 marks the form for closing. Returns the callback's result.
int form_notify(Form *f, int code, int modified);
void form_redraw_item(Form *f, FormItem *it);
// Text in rect with a justification (L, C, R), baseline one ascent below the top.
void form_draw_text(Form *f, const TkRect *r, const char *text, char justify);
// n bytes of text drawn as selected, from x with its baseline at y: the
// fields' and the notes' selections.
void form_draw_selected(Form *f, int x, int y, const char *text, int n);

// ---- Edit history (formundo) ---------------------------------------------------------
enum { FORM_CHANGE_OTHER = 0, FORM_CHANGE_TYPING = 1, FORM_CHANGE_DELETING = 2 };
// Records the state before a change of the kind given (its bytes are copied)
// and forgets what was undone. Typing or deleting right after a change of the
// same kind joins its step, until form_undo_break (a caret move, a click).
void form_undo_record(FormEditRecord *r, const FormEditState *before, int kind);
void form_undo_break(FormEditRecord *r);
// Undo (redo != 0: redo): keeps current for the way back and gives in *out
// the state to return to, whose bytes the caller frees. 0 when there is none.
int form_undo_step(FormEditRecord *r, const FormEditState *current, FormEditState *out, int redo);
// Forgets the whole history (a field or note entered, the form released).
void form_undo_clear(FormEditRecord *r);
// Leaves the focused item; 0 when its typed text was rejected.
int form_leave(Form *f, int notify);
// Enters item i of group g (or the next focusable one).
void form_enter(Form *f, int g, int i, int draw);
// Enter in an edit field / disabling the focused item: the next edit field.
void form_advance(Form *f);
// Pixel rectangles from cells with the form's metrics and offset.
void form_layout(Form *f);
void form_group_pixels(const Form *f, const FormGroup *g, TkRect *r);
void form_item_pixels(const Form *f, const FormGroup *g, const FormItem *it, TkRect *r);
// The inverse: cells of a group or an item from its pixel rectangle.
void form_group_cells(const Form *f, const TkRect *r, int16_t *x, int16_t *y, int16_t *w,
                      int16_t *h);
void form_item_cells(const Form *f, const FormGroup *g, char kind, const TkRect *r, int16_t *x,
                     int16_t *y, int16_t *w, int16_t *h);
// The rectangle of a button's, check box's or radio button's control.
void form_control_rect(const Form *f, const FormItem *it, TkRect *r);
// A form with a list opens as a window of the list kind (forms/formgrow).
int form_has_list(const Form *f);
// Fits the form to its window's height: the tallest list shows as many rows
// as the window has room for (at least its own), what is below it moves down.
void form_grow(Form *f);
// Draws the whole form (or the groups meeting area).
void form_draw(Form *f, const TkRect *area);
void form_set_canvas_defaults(Form *f);
void form_run_reset(void);
// form_fit_font with the metrics of each candidate from measure (selecting
// the font is measure's business); the last candidate tried stays in font.
typedef void (*FormFontMeasure)(void *context, const TkFont *font, TkFontMetrics *m);
void form_fit_font_measured(TkFont *font, int width, int height, int rows, int columns,
                            FormFontMeasure measure, void *context);
// Measures the font selected on the form's canvas: cell size and font metrics.
void form_measure(Form *f, int minimum_row);

// ---- Lists, radio runs, check boxes (formlist) -------------------------------------
int form_list_create(Form *f, FormItem *it);
// Fits the list's rows and scroll bar to its rectangle (after the layout changed).
void form_list_fit(Form *f, FormItem *it);
void form_list_geometry(Form *f, const FormItem *it, TkRect *area);
void form_list_draw(Form *f, FormItem *it, int focused);
void form_list_cursor_row(Form *f, FormItem *it, int focused);
void form_list_update_scroll(Form *f, FormItem *it);
int form_list_key(Form *f, FormItem *it, int key);
int form_list_mouse(Form *f, FormItem *it, int x, int y, int dbl);
void form_list_scroll_action(Form *f, FormItem *it, int action, int thumb);
void form_list_select(Form *f, FormItem *it, int i, int s);
int form_list_add(Form *f, FormItem *it, const char *text);
void form_list_clear_entries(Form *f, FormItem *it);
int form_list_take(Form *f, FormItem *it, StrList *lines); // as form_set_lines
int form_list_selected(const FormItem *it, int i);
// The run of radio buttons item index i of group g belongs to: [*first, *last].
void form_radio_run(Form *f, FormGroup *g, int i, int *first, int *last);
// Makes button k (or the first when k < 0) the chosen one of the run of item i.
void form_radio_choose(Form *f, FormGroup *g, int i, int k);
// Index of the chosen button of the run of item i, or -1.
int form_radio_chosen(Form *f, FormGroup *g, int i);
void form_draw_label(Form *f, FormItem *it);

// ---- Notes (formnote) -------------------------------------------------------------------
void form_note_draw(Form *f, FormItem *it, int focused);
void form_note_enter(Form *f, FormItem *it);
void form_note_leave(Form *f, FormItem *it);
// A key in the focused note: caret moves (Shift selecting, Ctrl a word at a
// time), typing and deleting, Insert; 0 when it is left to the focus moves.
int form_note_key(Form *f, FormItem *it, int key, uint32_t ch = 0, int shift = 0, int control = 0);
// The clipboard's side of a note: the selected text (lines joined by CR LF;
// 0 when nothing is selected), cutting it, text typed in at the caret in
// place of the selection (0 when some did not fit), selecting all, and
// undoing (redo != 0: redoing) a change.
int form_note_selected(Form *f, FormItem *it, char *out, int size);
int form_note_cut(Form *f, FormItem *it);
int form_note_insert(Form *f, FormItem *it, const char *text);
void form_note_select_all(Form *f, FormItem *it);
int form_note_undo(Form *f, FormItem *it, int redo);
// A click in the note puts the caret there (with shift the selection goes to it).
int form_note_mouse(Form *f, FormItem *it, int x, int y, int shift);
int form_note_set_lines(Form *f, FormItem *it, StrList *lines);
StrList *form_note_get_lines(Form *f, FormItem *it);
// form_wrap with each piece (indent included) also within max_bytes (0: no limit).
int form_wrap_bytes(const char *text, StrList *list, int indent, int width, int extra,
                    int max_bytes);
void form_note_clear(Form *f, FormItem *it);
