import { describe, expect, it } from "vitest";
import { explainAuthError } from "./authErrors";

describe("explainAuthError", () => {
  it.each([
    [undefined, "Error de autenticación."],
    [null, "Error de autenticación."],
    ["", "Error de autenticación."],
    ["Failed to fetch", "Sin conexión a internet."],
    ["TypeError: Load failed", "Sin conexión a internet."],
    ["NetworkError when attempting to fetch resource.", "Sin conexión a internet."],
    ["The string did not match the expected pattern.", "Sin conexión a internet."],
    ["LOAD FAILED", "Sin conexión a internet."],
    ["Invalid login credentials", "Correo o contraseña incorrectos."],
    ["invalid LOGIN credentials", "Correo o contraseña incorrectos."],
    // The first matching rule wins: a network word outranks the credentials.
    ["network: invalid login credentials", "Sin conexión a internet."],
    ["Email not confirmed", "Email not confirmed"],
    ["  espacios  ", "  espacios  "],
  ])("explains %j as %j", (message, text) => {
    expect(explainAuthError(message)).toBe(text);
  });
});
