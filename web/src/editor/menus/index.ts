// The editor's pop-up menus: the quick actions and the radial menu, and the items the frame fills them with.
export { RadialMenu } from "./RadialMenu";
export { QuickActionMenu } from "./QuickActionMenu";
export type { ActionMenuItem, RadialMenuItem } from "./actionMenuItem";
