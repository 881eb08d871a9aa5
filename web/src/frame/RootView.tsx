import { isFolderWindow } from "../documents/windowRegistry";
import { AppShell } from "./AppShell";
import { UpdateOverlay } from "./UpdateOverlay";
import type { UpdateFlow } from "./updateFlow";

/**
 * The page's root view. A folder window shows the frame alone: it never checks for updates.
 * Every other window shows the frame inside the update overlay, which decides when it mounts;
 * `updateFlow` is the overlay's flow when the page started it already.
 */
export function RootView({ updateFlow }: { updateFlow?: UpdateFlow }) {
  if (isFolderWindow()) return <AppShell />;
  return (
    <UpdateOverlay flow={updateFlow}>
      <AppShell />
    </UpdateOverlay>
  );
}
