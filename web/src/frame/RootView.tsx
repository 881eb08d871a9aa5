import { isFolderWindow } from "../documents/windowRegistry";
import { AppShell } from "./AppShell";
import { UpdateOverlay } from "./UpdateOverlay";

/**
 * The page's root view. A folder window shows the frame alone: it never checks for updates.
 * Every other window shows the frame inside the update overlay, which decides when it mounts.
 */
export function RootView() {
  if (isFolderWindow()) return <AppShell />;
  return (
    <UpdateOverlay>
      <AppShell />
    </UpdateOverlay>
  );
}
