// The items of the editor's pop-up menus. The frame builds them; the menus only draw them and
// call the chosen one.

/** An item of the `RadialMenu` and the `QuickActionMenu`. */
export interface ActionMenuItem {
  key: string;
  label: string;
  /** The icon's name (see `QuickActionIcon`). */
  icon: string;
  /** The longer text of the item's help. */
  description: string;
  /** The item only announces a feature that is still to come. */
  placeholder?: boolean;
  onClick(): void;
}

/** An item of the `RadialMenu`. */
export interface RadialMenuItem {
  key: string;
  label: string;
  disabled?: boolean;
  onClick(): void;
}
