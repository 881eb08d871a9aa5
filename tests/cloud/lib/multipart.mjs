// Reads a multipart/form-data body as browsers write it: parts separated by the boundary, each
// with a Content-Disposition naming the field (and the file name of a file part) and, for a file,
// its Content-Type. Names are escaped as the HTML standard says ("%0A", "%0D", "%22"). Works on
// the body's bytes with the native search, so a file of tens of megabytes is read in milliseconds.

const crlf = Buffer.from('\r\n');
const headerEnd = Buffer.from('\r\n\r\n');

function unescapeName(text) {
  return text.replace(/%0A/g, '\n').replace(/%0D/g, '\r').replace(/%22/g, '"');
}

function dispositionParameter(header, name) {
  const match = new RegExp(`;\\s*${name}="([^"]*)"`, 'i').exec(header);
  return match ? unescapeName(match[1]) : null;
}

/** The boundary of a multipart/form-data content type, or null. */
export function boundaryOf(contentType) {
  if (!/^multipart\/form-data\s*;/i.test(contentType ?? '')) return null;
  const match = /;\s*boundary=(?:"([^"]+)"|([^;\s]+))/i.exec(contentType);
  return match ? match[1] ?? match[2] : null;
}

/**
 * The parts of `body`: a Map from field name to {value} for a text field or {filename, type,
 * bytes} for a file; a field given twice keeps its first part. Throws when the body is not
 * well formed.
 */
export function parseMultipart(body, boundary) {
  const delimiter = Buffer.from(`--${boundary}`);
  const separator = Buffer.from(`\r\n--${boundary}`);
  const parts = new Map();
  let position = body.indexOf(delimiter);
  if (position < 0) throw new Error('no multipart boundary in the body');
  position += delimiter.length;
  for (;;) {
    if (body[position] === 0x2d && body[position + 1] === 0x2d) return parts; // the closing "--"
    if (!body.subarray(position, position + 2).equals(crlf)) throw new Error('a multipart boundary is not followed by a line end');
    const headersStart = position + 2;
    const headersEnd = body.indexOf(headerEnd, headersStart);
    if (headersEnd < 0) throw new Error('a multipart part has no end of headers');
    const next = body.indexOf(separator, headersEnd + headerEnd.length);
    if (next < 0) throw new Error('a multipart part is not closed');
    const headers = new Map();
    for (const line of body.subarray(headersStart, headersEnd).toString('utf8').split('\r\n')) {
      const colon = line.indexOf(':');
      if (colon > 0) headers.set(line.slice(0, colon).trim().toLowerCase(), line.slice(colon + 1).trim());
    }
    const disposition = headers.get('content-disposition') ?? '';
    const name = dispositionParameter(disposition, 'name');
    if (!/^form-data\s*;/i.test(disposition) || name === null) throw new Error('a multipart part names no field');
    const bytes = body.subarray(headersEnd + headerEnd.length, next);
    const filename = dispositionParameter(disposition, 'filename');
    if (!parts.has(name)) {
      parts.set(name, filename === null
        ? { value: bytes.toString('utf8') }
        : { filename, type: headers.get('content-type') ?? '', bytes });
    }
    position = next + separator.length;
  }
}
