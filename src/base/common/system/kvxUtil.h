// The small utility calls the foundation library and the cameras rely on:
// file existence, a file name's extension, reading a text file into lines,
// splitting a line into tokens, and memory blocks. They keep the C contracts
// their callers were written against, so each kind of block is freed by the
// matching function:
//   lines of ParseFileToLines        -> free()      line array -> free_mem()
//   tokens of parse_string_to_tokens -> free_mem()  token array -> free()
//   blocks of realloc_mem            -> free_mem()
// Readers accept CRLF and LF line ends.
#ifndef kvxUtil_h
#define kvxUtil_h

// Non-zero when `path` names an existing file (a directory is not a file).
int exist_file(char const *const path);

// Reads `path` into one C string per line, line ends removed. A file that
// cannot be read gives no lines (null array, count 0).
void ParseFileToLines(char const *path, char ***lines, int *count);

// Splits `line` into tokens at any character of `separators`; null means
// blanks (spaces and tabs) and line ends. A blank line gives count 0 and a
// null array.
void parse_string_to_tokens(char *line, char *separators, char ***tokens, int *count);

// The block `block` (or a new one when null) resized to `size` bytes, its old
// contents kept. `tag` names the caller in the error line written when memory
// runs out; the result is then null and `block` is still valid.
void *realloc_mem(char const *tag, void *block, unsigned int size);

// Frees a block of realloc_mem, a token or a line array; null is ignored.
void free_mem(void *block);

// Copies the extension of `fileName` (the characters after the last dot of its
// last path element, without the dot, as written) into `buffer` of `size`
// bytes, cut to fit, and returns 1; returns -1 when there is no extension.
int getextensionfilename(char const *const fileName, char *buffer, int size);

#endif
