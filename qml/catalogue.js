.pragma library

// Helpers for showing texts that come from the catalogue.

// The text with its direction isolated from what surrounds it (first strong
// isolate ... pop directional isolate): a name holding right-to-left letters
// or an unclosed override then cannot reorder the words placed after it.
function isolated(text) {
    return "\u2068" + text + "\u2069"
}

// The text as a search compares it: lower case, without accents (the marks
// that canonical decomposition splits off), with the ligatures French uses
// written out.
function folded(text) {
    return String(text).normalize("NFD")
        .replace(/[\u0300-\u036f]/g, "")
        .toLowerCase()
        .replace(/\u0153/g, "oe")
        .replace(/\u00e6/g, "ae")
        .replace(/\u00df/g, "ss")
}
