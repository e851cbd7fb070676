import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './index.css';
import { nativeApi } from './native/nativeApi';
import { useClipboardStore } from './stores/clipboardStore';
import { useDockStore } from './stores/dockStore';
import { useReadingsStore } from './stores/readingsStore';
import { useUpdateStore } from './stores/updateStore';
import { ViewRouter } from './ViewRouter';

// The browser test rig drives the stores through this object; the shell never sets it.
const testHooks = window.__NORVIX_TEST_HOOKS__;
if (testHooks && typeof testHooks === 'object') {
  Object.assign(testHooks, { useDockStore, useReadingsStore, useUpdateStore, useClipboardStore, nativeApi });
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <ViewRouter />
  </StrictMode>,
);
