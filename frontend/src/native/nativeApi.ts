// The page's service layer: one method per native command it uses. Inside the
// shell the methods call their commands (shellApi); outside it they answer from
// browser storage, sample data or a browser feature (browserApi). Which one
// serves is decided once, when the page loads.
import type { NativeApi } from './api';
import { browserApi } from './browserApi';
import { isNativeShell } from './shell';
import { shellApi } from './shellApi';

export type { NativeApi };
export { isNativeShell };
export { errorText, PASTE_FAILED } from './errorText';
export { isStandInLibrary } from './shellApi';

export const nativeApi: NativeApi = isNativeShell ? shellApi : browserApi;
