// The editor's pop-up menus: the quick actions and the radial menu, their items and where they stand.
export { RadialMenu } from "./RadialMenu";
export { QuickActionMenu } from "./QuickActionMenu";
export { type ActionMenuItem, type RadialMenuItem } from "./actionMenuItem";
