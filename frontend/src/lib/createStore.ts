import { useSyncExternalStore } from 'react';

export type SetState<T> = (partial: T | Partial<T> | ((state: T) => T | Partial<T>), replace?: boolean) => void;
export type GetState<T> = () => T;
export type Listener<T> = (state: T, previous: T) => void;

export interface StoreApi<T> {
  getState: GetState<T>;
  setState: SetState<T>;
  subscribe: (listener: Listener<T>) => () => void;
  getInitialState: () => T;
}

export type Initializer<T> = (set: SetState<T>, get: GetState<T>, api: StoreApi<T>) => T;

export interface UseStore<T> extends StoreApi<T> {
  (): T;
  <U>(selector: (state: T) => U): U;
}

const identity = <T>(x: T) => x;

/** A small store: reads, shallow-merging writes, subscriptions, and a React hook. */
export function createStore<T extends object>(init: Initializer<T>): UseStore<T> {
  let state: T;
  const listeners = new Set<Listener<T>>();

  const getState: GetState<T> = () => state;

  const setState: SetState<T> = (partial, replace) => {
    const next = typeof partial === 'function' ? (partial as (s: T) => T | Partial<T>)(state) : partial;
    if (Object.is(next, state)) return;
    const previous = state;
    state = replace || typeof next !== 'object' || next === null ? (next as T) : (Object.assign({}, state, next) as T);
    // A listener may unsubscribe itself or others while we notify.
    for (const listener of Array.from(listeners)) listener(state, previous);
  };

  const subscribe = (listener: Listener<T>) => {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  };

  const api: StoreApi<T> = { getState, setState, subscribe, getInitialState: () => initialState };
  const initialState = (state = init(setState, getState, api));

  function useStore<U>(selector: (s: T) => U = identity as (s: T) => U): U {
    return useSyncExternalStore(
      subscribe,
      () => selector(state),
      () => selector(initialState),
    );
  }

  return Object.assign(useStore, api) as UseStore<T>;
}
