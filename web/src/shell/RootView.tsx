import "./RootView.css";

/** The page's root view: the product name on the default dark background. */
export function RootView() {
  return (
    <main className="root-view">
      <h1 className="root-view-title">Corvela Tessaro</h1>
    </main>
  );
}
