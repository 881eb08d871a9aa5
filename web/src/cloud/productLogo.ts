// The product logo of the sign-in dialog: the program's own icon.
import logo from "./corvela-logo.png";

/** The page address of the logo image. */
export const logoUrl: string = logo;
