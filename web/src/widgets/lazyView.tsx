// A view whose code is loaded the first time it is drawn, so that the page's start does not wait
// for it. Until its code is there it draws nothing; once it is there, it draws at once.
import { lazy, Suspense, type ComponentType, type FunctionComponent } from "react";

/** A view loaded on first draw; `load` fetches its code ahead of that. */
interface LazyView<P extends object> extends FunctionComponent<P> {
  load(): Promise<void>;
}

/** The component that `load` gives, loaded on first draw or on `load()`; `load` runs at most once. */
export function lazyView<P extends object>(load: () => Promise<ComponentType<P>>): LazyView<P> {
  let loading: Promise<ComponentType<P>> | null = null;
  let loaded: ComponentType<P> | null = null;
  const start = (): Promise<ComponentType<P>> => (loading ??= load().then((component) => (loaded = component)));
  // Code already loaded is handed over synchronously, so the first draw after `load()` does not
  // suspend: React reads a settled answer from a thenable that calls back at once.
  const Loaded = lazy(() => {
    const ready = loaded;
    if (ready)
      return { then: (resolve: (code: { default: ComponentType<P> }) => void) => resolve({ default: ready }) } as never;
    return start().then((component) => ({ default: component }));
  }) as unknown as ComponentType<P>;
  const view = ((props: P) => (
    <Suspense fallback={null}>
      <Loaded {...props} />
    </Suspense>
  )) as LazyView<P>;
  view.load = () => start().then(() => undefined);
  return view;
}
