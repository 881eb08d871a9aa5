// Path texts as the shell gives them: absolute, with either separator.

/**
 * Joins a folder and a name. The folder's own separator style is kept: a folder that holds a
 * backslash anywhere gets one, any other gets "/"; a folder already ending in a separator gets none.
 */
export function joinPath(dir: string, name: string): string {
  if (dir.endsWith("/") || dir.endsWith("\\")) return dir + name;
  return dir + (dir.includes("\\") ? "\\" : "/") + name;
}
