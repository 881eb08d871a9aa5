import { describe, expect, it } from "vitest";
import {
  decodeLinkDestination,
  destinationSuffix,
  linkPathFor,
  markdownLinkFor,
  relativeLinkPath,
  resolveLinkTarget,
  resolveRawDestination,
  unescapeMarkdown,
} from "./noteLinks";

describe("unescapeMarkdown", () => {
  it.each([
    ["&#0;", "\uFFFD"],
    ["&#x110000;", "\uFFFD"],
    ["&#xD800;", "\uFFFD"],
    ["&#X41;&#x1F600;", "A😀"],
    ["&#65;", "A"],
    ["&#12345678;", "&#12345678;"],
    ["&amp;", "&"],
    ["&ntilde;o", "ño"],
    ["&AMP;", "&"],
    ["&Amp;", "&Amp;"],
    ["&nosuchname;", "&nosuchname;"],
    ["\\(a\\)", "(a)"],
    ["a\\b", "a\\b"],
    ["\\\\", "\\"],
    ["%20 stays", "%20 stays"],
    // One pass: an escaped ampersand does not start a reference.
    ["\\&amp;", "&amp;"],
  ])("%j becomes %j", (text, plain) => {
    expect(unescapeMarkdown(text)).toBe(plain);
  });

  it("drops one pair of angle brackets before unescaping", () => {
    expect(decodeLinkDestination("<a b\\>.md>")).toBe("a b>.md");
    expect(decodeLinkDestination("<<x>>")).toBe("<x>");
    expect(decodeLinkDestination("<")).toBe("<");
  });
});

describe("resolveLinkTarget", () => {
  const windowsNote = "C:\\notas\\a\\n.md";
  it.each([
    ["../b/img%201.png", "C:\\notas\\b\\img 1.png"],
    ["img.png?x=1#y", "C:\\notas\\a\\img.png"],
    ["./x/./y.md", "C:\\notas\\a\\x\\y.md"],
    ["/x.png", "C:\\x.png"],
    ["../../../../x", "C:\\x"],
    ["a%2Fb.md", null],
    ["a%5Cb.md", null],
    ["a%00b.md", null],
    ["a%ZZ.md", null],
    ["#sec", null],
    ["?q", null],
    ["", null],
    ["https://x", null],
    ["mailto:a@b.c", null],
    ["C:/x.png", null],
    ["//srv/x", null],
    ["a\\b.png", null],
    ["file:///D:/f/a%20b.png", "D:\\f\\a b.png"],
    ["FILE:///D:/f/x.png", "D:\\f\\x.png"],
    ["file://localhost/D:/f/x.png", "D:\\f\\x.png"],
    ["file://srv/share/x", "\\\\srv\\share\\x"],
    ["file:///home/u/x.png", null],
    ["file://srv:8080/share/x", null],
    ["file://user@srv/share/x", null],
    ["file:///D:/a%2Fb", null],
  ])("from %j, %j resolves to %j", (destination, target) => {
    expect(resolveLinkTarget(windowsNote, destination)).toBe(target);
  });

  const posixNote = "/home/ana/Notas/a/n.md";
  it.each([
    ["../b/img%201.png", "/home/ana/Notas/b/img 1.png"],
    ["/etc/x.png", "/etc/x.png"],
    ["../../../../../../x", "/x"],
    ["file:///home/ana/f.png", "/home/ana/f.png"],
    ["file://localhost/home/ana/f.png", "/home/ana/f.png"],
    ["file://srv/share/x", null],
    ["file:///C:/x.png", null],
    // A Linux file name may hold a backslash; written percent-encoded it resolves.
    ["a%5Cb.png", "/home/ana/Notas/a/a\\b.png"],
    ["a%2Fb.png", null],
  ])("from a POSIX note, %j resolves to %j", (destination, target) => {
    expect(resolveLinkTarget(posixNote, destination)).toBe(target);
  });

  it("answers null for every destination of a note path that does not parse", () => {
    expect(resolveLinkTarget("notas/n.md", "x.png")).toBeNull();
  });

  it("decodes a raw destination before resolving it", () => {
    expect(resolveRawDestination(posixNote, "<mi foto&#46;png>")).toBe("/home/ana/Notas/a/mi foto.png");
  });
});

describe("relativeLinkPath and linkPathFor", () => {
  it.each([
    ["C:\\notas\\a\\nota.md", "c:\\NOTAS\\b\\img 1.png", "../b/img%201.png"],
    ["C:\\notas\\nota.md", "C:\\notas\\it's (1).png", "it%27s%20%281%29.png"],
    ["C:\\notas\\nota.md", "C:\\notas\\sub\\x*.md", "sub/x%2A.md"],
    ["/home/u/n/nota.md", "/home/u/n/ñ.png", "%C3%B1.png"],
    ["/home/u/n/nota.md", "/home/u/N/x.png", "../N/x.png"],
    ["/home/u/n/nota.md", "/home/u/n/a\\b.png", "a%5Cb.png"],
    ["/home/u/n/nota.md", "/srv/x.png", "../../../srv/x.png"],
  ])("from %j to %j is %j", (note, target, destination) => {
    expect(relativeLinkPath(note, target)).toBe(destination);
    expect(resolveLinkTarget(note, destination)?.toLowerCase()).toBe(target.toLowerCase());
  });

  it.each([
    ["C:\\notas\\n.md", "D:\\x.png"],
    ["C:\\notas\\n.md", "/home/u/x.png"],
    ["/home/u/n.md", "x.png"],
  ])("refuses from %j to %j", (note, target) => {
    expect(() => relativeLinkPath(note, target)).toThrow("Elegí un archivo en la misma unidad que la nota.");
  });

  it.each([
    ["C:\\notas\\n.md", "D:\\fotos\\a b.png", "file:///D:/fotos/a%20b.png"],
    ["C:\\notas\\n.md", "\\\\srv\\docs\\x.pdf", "file://srv/docs/x.pdf"],
    ["C:\\notas\\n.md", "\\\\srv\\mis (docs)\\x.pdf", "file://srv/mis%20(docs)/x.pdf"],
    ["C:\\notas\\n.md", "c:\\notas\\x.png", "x.png"],
  ])("linkPathFor from %j to %j is %j", (note, target, destination) => {
    expect(linkPathFor(note, target)).toBe(destination);
  });

  it("refuses a POSIX target from a Windows note", () => {
    expect(() => linkPathFor("C:\\notas\\n.md", "/home/x.png")).toThrow("Elegí un archivo en la misma unidad que la nota.");
  });
});

describe("markdownLinkFor and destinationSuffix", () => {
  it("escapes the label and encodes the destination", () => {
    expect(markdownLinkFor("/n/a.md", "/n/b c.md", "a [b] \\ c\r\nd")).toBe("[a \\[b\\] \\\\ c d](b%20c.md)");
  });

  it.each([
    ["x.md", ""],
    ["x.md?a=1&b=2", "?a=1&amp;b=2"],
    ["x.md#sec (2)", "#sec%20%282%29"],
    ["x.md#a<b>\\c\td", "#a%3Cb%3E%5Cc%09d"],
    ["#only", "#only"],
  ])("the suffix of %j is %j", (destination, suffix) => {
    expect(destinationSuffix(destination)).toBe(suffix);
    // Decoded again as a destination is, the suffix gives back the tail it came from.
    const tail = suffix === "" ? "" : destination.slice(destination.search(/[?#]/));
    expect(decodeURIComponent(unescapeMarkdown(suffix))).toBe(tail);
  });
});
