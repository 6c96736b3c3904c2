/**
 * The fields of one line. Quotes may open anywhere; inside them the delimiter
 * is plain text and "" stands for one quote. An unclosed quote runs to the end
 * of the line. Nothing is trimmed.
 */
export function splitCsvLine(line: string, delimiter: string): string[] {
  // Most lines hold no quote at all.
  if (!line.includes('"')) return line.split(delimiter);
  const fields: string[] = [];
  let field = '';
  let quoted = false;
  let start = 0; // where the stretch not yet copied into `field` begins
  for (let i = 0; i < line.length; i++) {
    const char = line[i];
    if (quoted) {
      if (char !== '"') continue;
      field += line.slice(start, i);
      if (line[i + 1] === '"') {
        field += '"';
        i++;
      } else {
        quoted = false;
      }
      start = i + 1;
    } else if (char === '"') {
      field += line.slice(start, i);
      quoted = true;
      start = i + 1;
    } else if (char === delimiter) {
      fields.push(field + line.slice(start, i));
      field = '';
      start = i + 1;
    }
  }
  fields.push(field + line.slice(start));
  return fields;
}

/** Lines split at LF (a CR just before it dropped), blank lines left out. */
export function nonBlankLines(text: string): string[] {
  return text
    .split(/\r?\n/)
    .filter((line) => /\S/.test(line));
}

/** ";" when the header has semicolons and no comma; "," otherwise. */
export function chooseDelimiter(header: string): string {
  return header.includes(';') && !header.includes(',') ? ';' : ',';
}
