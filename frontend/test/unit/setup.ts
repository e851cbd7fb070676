import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';

// Testing Library unmounts what a test rendered only when told to (vitest runs without globals).
afterEach(() => cleanup());

// Views that load their code on first use can take a while on a busy machine (CI builds beside
// the tests); a wait gives up only after 5 s instead of 1 s.
configure({ asyncUtilTimeout: 5000 });
